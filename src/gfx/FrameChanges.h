// FrameChanges: a looping animation kept as one working surface and, for each
// frame, the runs of pixels in which it differs from the frame before it (for
// the first frame, from the last). Moving the working surface on to a frame
// copies only those runs, so the surface then holds that frame's exact pixel
// words. A field of twinkling stars over a still sky changes a few per cent
// of its pixels from one frame to the next: the whole loop then costs little
// more than one frame, where full frames would cost one each.
//
// Built on any one thread (the frames in play order, then finish); used after
// that on the thread that draws. Until finish the working surface is the
// first frame itself, untouched, which the wrap's change is taken against:
// building holds at most two more frames. No locking.
#ifndef QB_GFX_FRAMECHANGES_H
#define QB_GFX_FRAMECHANGES_H

#include <SDL.h>

#include <vector>

class FrameChanges {
public:
    // Whether frame can follow first: 4 bytes per pixel, the same size,
    // pitch, pixel format and flags.
    static bool fits(const SDL_Surface* first, const SDL_Surface* frame);

    // Takes the first frame; it becomes the working surface.
    explicit FrameChanges(SDL_Surface* first);
    ~FrameChanges();
    FrameChanges(const FrameChanges&) = delete;
    FrameChanges& operator=(const FrameChanges&) = delete;

    // Takes the next frame and frees it once its changes are kept; false (the
    // frame not taken) when it does not fit the first or the loop is
    // finished. May throw std::bad_alloc.
    bool append(SDL_Surface* frame);
    // Keeps the change from the last frame back to the first; no frame can be
    // appended after it.
    void finish();

    int count() const { return static_cast<int>(_changes.size()); }
    // The working surface, moved on (forward, wrapping) to frame index; only
    // after finish.
    SDL_Surface* show(int index);
    // Bytes of pixel runs kept, for the memory figures.
    size_t bytes() const;

private:
    // Runs of words in which frame differs from previous: per run its word
    // offset from the pixel base, its length, then its words.
    static std::vector<Uint32> changes(const SDL_Surface* previous, const SDL_Surface* frame);
    void apply(const std::vector<Uint32>& runs);

    SDL_Surface* _working;
    SDL_Surface* _previous;  // the last frame appended, while appending
    bool _finished;
    std::vector<std::vector<Uint32>> _changes;  // [k]: from frame k - 1 to frame k
    int _shown;
};

#endif
