// FrameKeeping: the ways an animated sequence can keep its frames, chosen
// where the sequence is made, and the one place that makes the store for
// each:
//   - held: every frame decoded and kept (HeldFrames);
//   - freedAsShown: a one-shot animation whose frames are freed once it has
//     moved past them, as it never goes back (FramesFreedAsShown);
//   - changes: a loop kept as its first frame and the pixels in which each
//     frame differs from the one before (FrameChanges).
// Runs on the thread that makes the store.
#ifndef QB_GFX_FRAMEKEEPING_H
#define QB_GFX_FRAMEKEEPING_H

#include <memory>
#include <vector>

#include "gfx/FrameStore.h"
#include "gfx/SurfacePtr.h"

enum class FrameKeeping { held, freedAsShown, changes };

// A store of that kind holding the frames (in play order, none null).
std::unique_ptr<FrameStore> keepFrames(FrameKeeping keeping, std::vector<SurfacePtr> frames);

#endif
