// The pictures of the data set, one writer per family of files.
#ifndef QB_MAKE_ASSETS_ART_H
#define QB_MAKE_ASSETS_ART_H

#include "Canvas.h"
#include "Output.h"

#include <vector>

// images/fonts.png
Canvas fontSheet();
// images/intro/title.png
Canvas title();

// Writes every picture of the data set under the output's directory.
void writeArt(const Output& output);

#endif
