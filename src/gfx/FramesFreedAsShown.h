// FramesFreedAsShown: the frames of a one-shot sequence, each freed once the
// sequence has moved past it; it never goes back. The stars' transition is
// kept so: its sixteen frames are window-sized.
//
// The frames may all be there from the start, or only the first few, the
// others coming from a Source (the frames decoded ahead) a few frames ahead
// of the one shown: then only those few are ever held.
//
// Made on the thread that builds the sequence, used on the one that draws
// it; the source does its own locking.
#ifndef QB_GFX_FRAMESFREEDASSHOWN_H
#define QB_GFX_FRAMESFREEDASSHOWN_H

#include <memory>
#include <vector>

#include "gfx/HeldFrames.h"

class FramesFreedAsShown : public HeldFrames {
public:
    // Where the frames not held from the start come from.
    class Source {
    public:
        Source() = default;
        virtual ~Source();
        Source(const Source&) = delete;
        Source& operator=(const Source&) = delete;

        // Frame k, which is about to be shown (waiting for it); null when it
        // cannot be read.
        virtual SurfacePtr take(size_t k) = 0;
        // The frames before k have been shown.
        virtual void shown(size_t k) = 0;
    };

    // Every frame, in play order, none of them null.
    explicit FramesFreedAsShown(std::vector<SurfacePtr> frames);
    // The first frames, the others of the files to come from source. A frame
    // the source cannot give is read here (keyed with SEQUENCE_KEY when
    // keyed), which reports it.
    FramesFreedAsShown(std::vector<SurfacePtr> first, std::unique_ptr<Source> source, std::vector<MyString> files,
                       bool keyed);

    SDL_Surface* frame(int index) override;
    void release(int index) override;

private:
    int _freedBelow;
    int _taken;  // frames 0 .. _taken - 1 have been there
    std::unique_ptr<Source> _source;
    std::vector<MyString> _files;
    bool _keyed;
};

#endif
