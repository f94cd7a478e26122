// The pictures of the data set, one writer per family of files. They are
// called from the main thread; most spread their frames, or a picture's rows,
// over a few threads (raster/Parallel.h) and return when all are done.
#ifndef QB_MAKE_ASSETS_ART_H
#define QB_MAKE_ASSETS_ART_H

#include "raster/Canvas.h"
#include "raster/Output.h"

#include <vector>

// images/fonts.png
Canvas fontSheet();
// images/intro/title.png
Canvas title();
// images/intro/stars/transition (one-shot) and images/intro/stars/permanent (looping)
std::vector<Canvas> starsTransition();
std::vector<Canvas> starsPermanent();
// images/intro/<item>/: the get-ready items
std::vector<Canvas> shoe();
std::vector<Canvas> vorkel();
// The vorkel's last frame, waving, drawn `scale` times its size (the icons).
Canvas vorkelWaving(float scale);
std::vector<Canvas> hands();
std::vector<Canvas> cap();

// Writes every picture of the data set under the output's directory.
void writeArt(const Output& output);
// images/icon.png: the window's icon.
Canvas windowIcon();
// Writes the program's icons as hicolor/NxN/apps/quillbright.png files.
void writeIcons(const Output& output);
// Writes the README's pictures of the data set into the output's directory.
void writePreviews(const Output& docs);

#endif
