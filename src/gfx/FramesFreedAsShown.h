// FramesFreedAsShown: the frames of a one-shot sequence, each freed once the
// sequence has moved past it; it never goes back. The stars' transition is
// kept so: its sixteen frames are window-sized.
//
// Made on the thread that builds the sequence, used on the one that draws
// it; no locking.
#ifndef QB_GFX_FRAMESFREEDASSHOWN_H
#define QB_GFX_FRAMESFREEDASSHOWN_H

#include "gfx/HeldFrames.h"

class FramesFreedAsShown : public HeldFrames {
public:
    explicit FramesFreedAsShown(std::vector<SurfacePtr> frames);

    void release(int index) override;

private:
    int _freedBelow;
};

#endif
