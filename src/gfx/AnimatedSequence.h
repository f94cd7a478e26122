// AnimatedSequence: an animation made of one directory of picture files, one
// file per frame, played at a fixed frame time. Every frame is loaded when the
// sequence is made; advancing is integer arithmetic and drawing is one alpha
// setting and one blit. A looping sequence wraps to its first frame; another
// one holds its last frame and reports that it has finished.
//
// The frames are in the order of their file names (byte-wise): the directory
// listing itself comes in whatever order the platform delivers, which is not
// stable from one file system to the next.
//
// Given a FramesAhead that planned the same directory, the sequence takes the
// frames decoded there instead of decoding them: at construction those that
// are ready, in order, and frame 0 in any case; the rest when it first draws
// them. Two flags trim the memory of the star fields, which are window-sized:
// FREE_SHOWN lets a one-shot sequence free each frame once it has moved past
// it (it never goes back), and CHANGES_ONLY keeps a looping sequence as a
// FrameChanges (its frames' differences applied to one working surface)
// when its frames all fit one another; _frames then stay empty.
//
// Runs on the thread that builds or refreshes its screen; no locking.
#ifndef QB_GFX_ANIMATEDSEQUENCE_H
#define QB_GFX_ANIMATEDSEQUENCE_H

#include <SDL.h>

#include <list>
#include <memory>
#include <vector>

#include "gfx/FrameChanges.h"
#include "gfx/ImageFrame.h"
#include "gfx/Locatable.h"
#include "sys/util/MyVector.h"

class FramesAhead;

class AnimatedSequence : public Locatable {
public:
    static constexpr unsigned LOOP = 2;
    static constexpr unsigned COLOR_KEYED = 4;
    static constexpr unsigned FREE_SHOWN = 8;
    static constexpr unsigned CHANGES_ONLY = 16;
    static constexpr Uint32 KEY = 0xFF00FF;

    // Loads every file of the directory (sub-directories are skipped), or
    // takes them from ahead. Raises "%q is not a valid directory", "no image
    // files found in %q" or, from the frame, "cannot load %q" (for a frame
    // still being decoded ahead, when it is first drawn). frameMs must be
    // positive.
    AnimatedSequence(const MyString& directory, int frameMs, unsigned flags, FramesAhead* ahead = nullptr);

    const MyString& class_name() const override;

    void advance(int elapsed);
    // Draws the current frame at _rect with _alpha; the layer writes the
    // clipped rectangle back into _rect.
    void draw(SDL_Surface* target);

    MyVector<ImageFrame> _frames;
    int _frameMs;
    int _elapsed;
    int _index;
    int _count;
    bool _colorKeyed;
    bool _loop;
    bool _finished;
    int _alpha;

    bool _freeShown;
    std::vector<MyString> _files;  // full paths, in play order
    FramesAhead* _ahead;           // not owned; outlives the sequence
    int _aheadSequence;            // in _ahead, or -1
    size_t _taken;                 // frames 0 .. _taken - 1 are taken from _ahead
    int _freedBelow;               // frames below it are freed (FREE_SHOWN)
    std::unique_ptr<FrameChanges> _changes;
    bool _changesAhead;  // _changes still to be taken from _ahead

private:
    // Decodes every file here; reports the first that cannot be read. With
    // changesOnly the frames are then kept as changes when they fit.
    void loadHere(bool changesOnly);
    void loadFrame(size_t k);
    // Frames up to k taken from _ahead; an unreadable one is reported.
    void takeAhead(size_t k);
    void takeChangesAhead();
    void keepChanges();
};

#endif
