// FramesFreedAsShown: freeing the frames that have been passed. Runs on the
// thread that draws the sequence.
#include "gfx/FramesFreedAsShown.h"

FramesFreedAsShown::FramesFreedAsShown(std::vector<SurfacePtr> frames) : HeldFrames(std::move(frames)), _freedBelow(0)
{
}

void FramesFreedAsShown::release(int index)
{
    for (; _freedBelow < index; ++_freedBelow)
        _frames[_freedBelow].free();
}
