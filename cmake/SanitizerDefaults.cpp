// Suppressions built into every instrumented executable. They cover only the
// system libraries that the sanitizers cannot see into: SDL's own threads and
// mutexes (uninstrumented, so their synchronisation is invisible to the
// thread sanitizer), the threads of Mesa's software rasterizer, which the
// compatibility layer's renderer loads under Xvfb (swrast_dri.so; the same
// invisible synchronisation, reported now and then while a window is shown),
// and allocations that X11 and SDL keep until exit. Each names one library;
// HACKING.md lists them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\n"
           "leak:libSDL-1.2.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libasound.so\n"
           "leak:libdbus-1.so\n";
}

extern "C" const char* __tsan_default_suppressions()
{
    return "race:libSDL-1.2.so\n"
           "race:libSDL2-2.0.so\n"
           "race:libX11.so\n"
           "race:libasound.so\n"
           "race:swrast_dri.so\n"
           "deadlock:libSDL2-2.0.so\n";
}
