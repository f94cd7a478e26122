// HeldFrames: the frames in a vector of image frames. Runs on the thread that
// builds or draws the sequence.
#include "gfx/HeldFrames.h"

HeldFrames::HeldFrames(std::vector<SurfacePtr> frames)
{
    _frames.resize(frames.size());
    for (size_t k = 0; k < frames.size(); ++k)
        _frames[static_cast<int>(k)].setData(std::move(frames[k]));
}

int HeldFrames::count() const
{
    return static_cast<int>(_frames.size());
}

SDL_Surface* HeldFrames::frame(int index)
{
    return _frames[index].data();
}
