// Program entry: the intro as a desktop process (NativeShell). Command-line
// arguments are not read.
#include "NativeShell.h"

int main(int, char**)
{
    openClosedStandardStreams();
    NativeShell shell;
    shell.run();
}
