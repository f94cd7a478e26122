// The sizes of the data set's pictures and the constants the art shares. The
// title and the star fields fill the program's window; each get-ready item has
// the size its drawing is laid out in (the screen centres it). Constants only,
// so any thread may read them.
#ifndef QB_MAKE_ASSETS_ARTCONSTANTS_H
#define QB_MAKE_ASSETS_ARTCONSTANTS_H

#include "ProgramWindow.h"

constexpr float kPi = 3.14159265f;

struct PictureSize {
    int width, height;
};

constexpr PictureSize kScreenSize{WINDOW_WIDTH, WINDOW_HEIGHT};
constexpr PictureSize kShoeSize{216, 140};
constexpr PictureSize kVorkelSize{160, 184};
constexpr PictureSize kHandsSize{224, 156};
constexpr PictureSize kCapSize{176, 168};

#endif
