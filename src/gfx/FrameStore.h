// FrameStore: where an animated sequence keeps its frames. There is one kind
// of store per way of keeping them, and FrameKeeping names it where a
// sequence is made:
//   - held: every frame decoded and kept (HeldFrames);
//   - freedAsShown: a one-shot animation whose frames are freed once it has
//     moved past them, as it never goes back (FramesFreedAsShown);
//   - changes: a loop kept as its first frame and the pixels in which each
//     frame differs from the one before (FrameChanges).
// The sequence's arithmetic and drawing are the same whatever the store.
//
// A store is used by the thread that draws its sequence; see each kind for
// the threads that fill it.
#ifndef QB_GFX_FRAMESTORE_H
#define QB_GFX_FRAMESTORE_H

#include <SDL.h>

enum class FrameKeeping { held, freedAsShown, changes };

class FrameStore {
public:
    FrameStore() = default;
    virtual ~FrameStore();
    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    virtual int count() const = 0;
    // Frame index as it is to be drawn; the surface stays the store's. It may
    // wait for a frame still being decoded ahead, and raises "cannot load %q"
    // (from the frame) for one that cannot be read.
    virtual SDL_Surface* frame(int index) = 0;
    // The frames before index will not be asked for again.
    virtual void release(int index);
};

#endif
