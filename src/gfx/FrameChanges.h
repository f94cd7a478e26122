// FrameChanges: a looping animation kept as one working surface and, for each
// frame, the runs of pixels in which it differs from the frame before it (for
// the first frame, from the last). Moving the working surface on to a frame
// copies only those runs, so the surface then holds that frame's exact pixel
// words. A field of twinkling stars over a still sky changes a few per cent
// of its pixels from one frame to the next: the whole loop then costs little
// more than one frame, where full frames would cost one each.
//
// A frame that does not fit the first (another size, pixel format or flags)
// is kept whole and drawn as it is, where the sequence draws every frame; the
// changes of the frames around it are taken against the fitting frames only,
// so the working surface never holds it.
//
// Built on any one thread (the frames in play order, then finish); used after
// that on the thread that draws. Until finish the working surface is the
// first frame itself, untouched, which the wrap's change is taken against:
// building holds at most two more frames. No locking.
#ifndef QB_GFX_FRAMECHANGES_H
#define QB_GFX_FRAMECHANGES_H

#include <vector>

#include "gfx/FrameStore.h"
#include "gfx/SurfacePtr.h"

class FrameChanges : public FrameStore {
public:
    // Whether frame can follow first: 4 bytes per pixel, the same size,
    // pitch, pixel format and flags.
    static bool fits(const SDL_Surface* first, const SDL_Surface* frame);

    // Takes the first frame; it becomes the working surface.
    explicit FrameChanges(SurfacePtr first);

    // Takes the next frame: one that fits is freed once its changes are kept,
    // one that does not is kept whole. Not after finish. May throw
    // std::bad_alloc.
    void append(SurfacePtr frame);
    // Keeps the change from the last fitting frame back to the first; no
    // frame can be appended after it.
    void finish();

    int count() const override;
    // The frame kept whole, or the working surface moved on (forward,
    // wrapping) to frame index; only after finish.
    SDL_Surface* frame(int index) override;

private:
    // Runs of words in which frame differs from previous: per run its word
    // offset from the pixel base, its length, then its words.
    static std::vector<Uint32> changes(const SDL_Surface* previous, const SDL_Surface* frame);
    void apply(const std::vector<Uint32>& runs);

    SurfacePtr _working;
    SurfacePtr _previous;  // the last fitting frame appended, while appending
    bool _finished;
    // [k]: from the fitting frame before k to frame k; empty for a whole one.
    std::vector<std::vector<Uint32>> _changes;
    std::vector<SurfacePtr> _whole;  // [k]: frame k kept whole, or null
    int _shown;                      // the frame the working surface was last moved to
};

#endif
