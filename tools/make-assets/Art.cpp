// The data set's pictures, written where the program reads them.
#include "Art.h"

#include <string>

void writeArt(const Output& output)
{
    output.writePng("images/fonts.png", fontSheet());
    output.writePng("images/intro/title.png", title());
}
