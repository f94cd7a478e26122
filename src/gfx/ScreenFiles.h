// ScreenFiles: what a screen will read from the data set, declared as data,
// so that the shell can have it decoded before the screen starts and hand it
// over then (PreloadedFiles). A screen that finds a file of its declaration
// not decoded, or not declared, reads it itself, as it would without any
// decoding ahead.
#ifndef QB_GFX_SCREENFILES_H
#define QB_GFX_SCREENFILES_H

#include <SDL.h>

#include <vector>

#include "gfx/FrameKeeping.h"
#include "sys/core/MyString.h"

struct ScreenFiles {
    // An animated sequence's directory, with the way the sequence keeps its
    // frames and whether they are colour-keyed (SEQUENCE_KEY).
    struct Sequence {
        MyString directory;
        bool colorKeyed;
        FrameKeeping keeping;
    };
    // A single picture, keyed as ImageFrame::load with the key when keyed.
    struct Picture {
        MyString path;
        bool keyed;
        Uint32 key;
    };

    // Decoded in this order: the sequences as the screen builds them, then
    // the pictures.
    std::vector<Sequence> sequences;
    std::vector<Picture> pictures;
};

#endif
