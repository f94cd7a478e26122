// The example parameter file, shared by the parameter-file tests and the
// fuzz target's seed tool (which has no test framework, hence a header of its
// own).
#ifndef QB_TESTS_PRM_PRMEXAMPLE_H
#define QB_TESTS_PRM_PRMEXAMPLE_H

// The file of the format's description, as the writer lays it out.
inline const char* example_file()
{
    return "! parameters of the demo run\n"
           "( display\n"
           "  ( width 704 )\n"
           "  ( height 480 )\n"
           "  ( fullscreen no )\n"
           "  ( gamma 1.5 )\n"
           "  ( palette ? )\n"
           ")\n"
           "( levels 1 2 3 )\n";
}

#endif
