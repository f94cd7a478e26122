// HeldFrames: every frame of a sequence decoded and kept for as long as the
// sequence lives. The get-ready items are kept so: they are small, and each
// is held on its last frame.
//
// Made on the thread that builds the sequence, used on the one that draws
// it; no locking.
#ifndef QB_GFX_HELDFRAMES_H
#define QB_GFX_HELDFRAMES_H

#include <vector>

#include "gfx/FrameStore.h"
#include "gfx/ImageFrame.h"
#include "sys/util/MyVector.h"

class HeldFrames : public FrameStore {
public:
    // The frames in play order (null only for one still to come, see
    // FramesFreedAsShown).
    explicit HeldFrames(std::vector<SurfacePtr> frames);

    int count() const override;
    // Checks the index as the vector does.
    SDL_Surface* frame(int index) override;

    MyVector<ImageFrame> _frames;
};

#endif
