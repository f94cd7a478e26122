// Program entry on Windows: the intro as a Windows process (WindowsShell).
// The layer's own entry (SDLmain) calls it; command-line arguments are not
// read.
#include "WindowsShell.h"

int main(int, char**)
{
    WindowsShell shell;
    shell.run();
}
