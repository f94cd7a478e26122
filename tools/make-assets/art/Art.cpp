// The data set's pictures, written where the program reads them.
#include "Art.h"
#include "ProgramWindow.h"
#include "raster/Parallel.h"

#include <string>

namespace {

// The directory is emptied before any frame is written; doing so later would delete new frames.
// Each k writes its own file, so the parallel calls never share a target.
void writeAnimation(const Output& output, const std::string& directory, const std::vector<Canvas>& frames)
{
    output.freshDirectory(directory);
    parallelFor(int(frames.size()),
                [&](int k) { output.writePng(directory + "/" + Output::frameName(k), frames[size_t(k)]); });
}

}  // namespace

// Single pictures are written over in place; only the animation directories are emptied first, so
// other files beside the pictures stay.
void writeArt(const Output& output)
{
    output.writePng("images/fonts.png", fontSheet());
    output.writePng("images/intro/title.png", title());
    writeAnimation(output, "images/intro/stars/transition", starsTransition());
    writeAnimation(output, "images/intro/stars/permanent", starsPermanent());
    writeAnimation(output, "images/intro/shoe", shoe());
    writeAnimation(output, "images/intro/vorkel", vorkel());
    writeAnimation(output, "images/intro/hands", hands());
    writeAnimation(output, "images/intro/cap", cap());
    output.writePng(WINDOW_ICON, windowIcon());
}
