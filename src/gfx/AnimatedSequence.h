// AnimatedSequence: an animation made of one directory of picture files, one
// file per frame, played at a fixed frame time. Every frame is loaded when the
// sequence is made; advancing is integer arithmetic and drawing is one alpha
// setting and one blit. A looping sequence wraps to its first frame; another
// one holds its last frame and reports that it has finished.
//
// The frames are in the order of their file names (byte-wise): the directory
// listing itself comes in whatever order the platform delivers, which is not
// stable from one file system to the next.
//
// Runs on the thread that builds or refreshes its screen; no locking.
#ifndef QB_GFX_ANIMATEDSEQUENCE_H
#define QB_GFX_ANIMATEDSEQUENCE_H

#include <SDL.h>

#include "gfx/ImageFrame.h"
#include "gfx/Locatable.h"
#include "sys/util/MyVector.h"

class AnimatedSequence : public Locatable {
public:
    static constexpr unsigned LOOP = 2;
    static constexpr unsigned COLOR_KEYED = 4;
    static constexpr Uint32 KEY = 0xFF00FF;

    // Loads every file of the directory (sub-directories are skipped). Raises
    // "%q is not a valid directory", "no image files found in %q" or, from the
    // frame, "cannot load %q". frameMs must be positive.
    AnimatedSequence(const MyString& directory, int frameMs, unsigned flags);

    const MyString& class_name() const override;

    void advance(int elapsed);
    // Draws the current frame at _rect with _alpha; the layer writes the
    // clipped rectangle back into _rect.
    void draw(SDL_Surface* target);

    MyVector<ImageFrame> _frames;
    int _frameMs;
    int _elapsed;
    int _index;
    int _count;
    bool _colorKeyed;
    bool _loop;
    bool _finished;
    int _alpha;
};

#endif
