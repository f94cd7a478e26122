// PreloadedFiles: the files a screen declared (ScreenFiles), decoded before
// it started; the screen takes them when it starts. What it takes is its
// own from then on; what it does not find there (a file not declared, one
// that could not be read, a directory whose files have changed since) it
// reads itself, and reports what is wrong as a read of its own would.
//
// Taken on the thread that starts the screen.
#ifndef QB_GFX_PRELOADEDFILES_H
#define QB_GFX_PRELOADEDFILES_H

#include <SDL.h>

#include <memory>
#include <vector>

#include "gfx/FrameKeeping.h"
#include "gfx/FrameStore.h"
#include "gfx/SurfacePtr.h"
#include "sys/core/MyString.h"

class PreloadedFiles {
public:
    PreloadedFiles() = default;
    virtual ~PreloadedFiles();
    PreloadedFiles(const PreloadedFiles&) = delete;
    PreloadedFiles& operator=(const PreloadedFiles&) = delete;

    // The frames of a declared sequence that lists exactly these files, in a
    // store of the declared kind; null when there is none whose every file
    // could be read. May wait until each file has been decoded once.
    virtual std::unique_ptr<FrameStore> takeSequence(const MyString& directory, bool colorKeyed, FrameKeeping keeping,
                                                     const std::vector<MyString>& files) = 0;
    // A declared picture; null when it was not declared so or cannot be read.
    // May wait until it has been decoded.
    virtual SurfacePtr takePicture(const MyString& path, bool keyed, Uint32 key) = 0;
};

#endif
