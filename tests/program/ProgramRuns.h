// Fixtures of the suite that runs the whole program: the build's own
// generated data set, and the program or a tool of the build run as a user
// runs it, in a directory, with the dummy drivers and a bound on its time.
#ifndef QB_TESTS_PROGRAM_PROGRAMRUNS_H
#define QB_TESTS_PROGRAM_PROGRAMRUNS_H

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TempDir.h"

namespace fixtures {

// The generated data set of the build, or "" when it has not been made
// (or not completely: every picture and animation the intro reads).
inline std::string generatedDataSet()
{
    const std::string path = std::string(QB_BUILD_DIR) + "/data";
    for (const char* part :
         {"images/fonts.png", "images/intro/title.png", "images/intro/stars/transition", "images/intro/stars/permanent",
          "images/intro/shoe", "images/intro/vorkel", "images/intro/hands", "images/intro/cap"}) {
        struct stat status;
        if (stat((path + "/" + part).c_str(), &status) != 0)
            return std::string();
    }
    return path;
}

// What a program run left: its exit status (or 128 + signal) and its output.
struct Run {
    int status;
    std::string out;
    std::string err;
};

// Runs a command line in directory dir, with the dummy drivers and a bound on
// its time: a hang shows as status 124 (the bound's own status).
inline Run runIn(const std::string& dir, const std::string& command, int seconds = 60)
{
    const std::string out = dir + "/.run-out", err = dir + "/.run-err";
    const std::string line = "cd '" + dir + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL "
                             + std::to_string(seconds) + " " + command + " >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(line.c_str());
    Run run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.out = read_file(out);
    run.err = read_file(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// The "** Error: " line with its message, after the thread number that the
// diagnostics carry once several threads have traced.
inline bool hasErrorLine(const std::string& err, const std::string& text)
{
    size_t from = 0;
    while (from < err.size()) {
        size_t end = err.find('\n', from);
        if (end == std::string::npos)
            end = err.size();
        std::string line = err.substr(from, end - from);
        const size_t digits = line.find_first_not_of("0123456789");
        if (digits != std::string::npos && digits > 0 && line.compare(digits, 2, ": ") == 0)
            line.erase(0, digits + 2);
        if (line == "** Error: " + text)
            return true;
        from = end + 1;
    }
    return false;
}

inline std::string buildPath(const std::string& relative)
{
    return std::string(QB_BUILD_DIR) + "/" + relative;
}

}  // namespace fixtures

#endif
