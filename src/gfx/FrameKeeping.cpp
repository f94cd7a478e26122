// FrameKeeping: making the store of each kind from decoded frames. Runs on
// the thread that makes the store.
#include "gfx/FrameKeeping.h"

#include "gfx/FrameChanges.h"
#include "gfx/FramesFreedAsShown.h"
#include "gfx/HeldFrames.h"

std::unique_ptr<FrameStore> keepFrames(FrameKeeping keeping, std::vector<SurfacePtr> frames)
{
    switch (keeping) {
    case FrameKeeping::freedAsShown: return std::unique_ptr<FrameStore>(new FramesFreedAsShown(std::move(frames)));
    case FrameKeeping::changes: {
        std::unique_ptr<FrameChanges> changes(new FrameChanges(std::move(frames.front())));
        for (size_t k = 1; k < frames.size(); ++k)
            changes->append(std::move(frames[k]));
        changes->finish();
        return std::unique_ptr<FrameStore>(std::move(changes));
    }
    case FrameKeeping::held: break;
    }
    return std::unique_ptr<FrameStore>(new HeldFrames(std::move(frames)));
}
