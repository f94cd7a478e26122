// FrameStore: where an animated sequence keeps its frames. There is one kind
// of store per way of keeping them (FrameKeeping names them); the sequence's
// arithmetic and drawing are the same whatever the store.
//
// A store is used by the thread that draws its sequence; see each kind for
// the threads that fill it.
#ifndef QB_GFX_FRAMESTORE_H
#define QB_GFX_FRAMESTORE_H

#include <SDL.h>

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
