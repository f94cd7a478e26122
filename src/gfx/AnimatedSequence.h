// AnimatedSequence: an animation made of one directory of picture files, one
// file per frame, played at a fixed frame time. Every frame is decoded when
// the sequence is made, here or ahead (PreloadedFiles); advancing is integer
// arithmetic and drawing is one alpha setting and one blit. A looping
// sequence wraps to its first frame; another one holds its last frame and
// reports that it has finished.
//
// The frames are in the order of their file names (byte-wise): the directory
// listing itself comes in whatever order the platform delivers, which is not
// stable from one file system to the next. They are kept in a FrameStore of
// the kind chosen where the sequence is made (FrameKeeping): the star fields,
// which are window-sized, keep theirs freed as shown or as a loop of changes.
//
// Runs on the thread that builds or refreshes its screen; no locking.
#ifndef QB_GFX_ANIMATEDSEQUENCE_H
#define QB_GFX_ANIMATEDSEQUENCE_H

#include <SDL.h>

#include <memory>
#include <vector>

#include "gfx/FrameKeeping.h"
#include "gfx/FrameStore.h"
#include "gfx/Locatable.h"
#include "gfx/PreloadedFiles.h"

class AnimatedSequence : public Locatable {
public:
    static constexpr unsigned LOOP = 2;
    static constexpr unsigned COLOR_KEYED = 4;

    // Loads every file of the directory (sub-directories are skipped), or
    // takes the frames from preloaded. Raises "%q is not a valid directory",
    // "no image files found in %q" or, from the frame, "cannot load %q".
    // frameMs must be positive; a looping sequence cannot free its frames as
    // shown.
    AnimatedSequence(const MyString& directory, int frameMs, unsigned flags, FrameKeeping keeping = FrameKeeping::held,
                     PreloadedFiles* preloaded = nullptr);

    const MyString& class_name() const override;

    void advance(int elapsed);
    // Draws the current frame at _rect with _alpha; the layer writes the
    // clipped rectangle back into _rect.
    void draw(SDL_Surface* target);

    std::unique_ptr<FrameStore> _frames;
    int _frameMs;
    int _elapsed;
    int _index;
    int _count;
    bool _colorKeyed;
    bool _loop;
    bool _finished;
    int _alpha;

private:
    // Every file decoded here; the first that cannot be read is reported.
    std::unique_ptr<FrameStore> loadHere(const std::vector<MyString>& files, FrameKeeping keeping) const;
};

#endif
