// Preloader: decodes the files that screens declared (ScreenFiles) before the
// screens start, so that a screen switch takes its pictures and frames over
// instead of decoding them inside a refresh tick. The shell plans the next
// screen's files while the current one plays and hands them over when the
// next one starts (PreloadedFiles).
//
// The files are decoded one at a time, in the order planned, by whoever
// steps: a worker thread of its own once started (the native programs), or
// the shell calling step itself, one file at a time (a platform without
// threads); without either, a screen that waits for a file decodes it on its
// own thread. A loop kept as changes (FrameKeeping::changes) is built into
// its FrameChanges as its frames are decoded, each frame freed once its
// changes are kept.
//
// The stepping side calls only the decoder and FrameChanges: no framework
// object, no call stack, no diagnostics. A file that cannot be read is left
// for the screen to report. The destructor stops the worker after the file
// in hand, joins it, and frees whatever was not taken.
//
// Planned and taken on the thread that starts the screens; stepped by one
// thread at a time. The two meet only under _lock.
#ifndef QB_GFX_PRELOADER_H
#define QB_GFX_PRELOADER_H

#include <SDL.h>

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gfx/FrameChanges.h"
#include "gfx/FrameDecoding.h"
#include "gfx/PreloadedFiles.h"
#include "gfx/ScreenFiles.h"

class Preloader : public PreloadedFiles {
public:
    Preloader();
    ~Preloader() override;

    // Adds a screen's files, to be decoded after those planned before.
    void plan(const ScreenFiles& files);
    // Decodes the next planned file on this thread (a sequence's directory is
    // first listed, in a step of its own); false when nothing is left.
    bool step();
    // What the next step reads: a file, or a directory it lists; empty when
    // nothing is left.
    MyString nextPath();
    // Whether every file planned and not yet taken has been decoded once.
    bool planDecoded();

    // From now on a worker thread steps, waiting for work when there is
    // none; false when the factory cannot start one.
    bool startWorker(const ThreadFactory& factory = startThread);
    // Stops the worker after the file in hand and joins it; false when it has
    // not stopped within waitMs (it is then left running).
    bool stopWorker(Uint32 waitMs);

    std::unique_ptr<FrameStore> takeSequence(const MyString& directory, bool colorKeyed, FrameKeeping keeping,
                                             const std::vector<MyString>& files) override;
    SurfacePtr takePicture(const MyString& path, bool keyed, Uint32 key) override;

private:
    struct Entry {
        MyString path;  // a sequence's directory, or the picture
        bool picture;
        bool keyed;
        Uint32 key;
        FrameKeeping keeping;
        bool listed = false;
        std::vector<MyString> files;
        std::vector<SurfacePtr> frames;         // not for a loop of changes
        std::unique_ptr<FrameChanges> changes;  // the stepping thread's until done
        size_t decoded = 0;                     // files 0 .. decoded - 1 are done
        bool failed = false;                    // a file could not be read
        bool done() const { return listed && (failed || decoded == files.size()); }
    };
    using Entries = std::list<Entry>;

    // The first entry not done, or end (called with _lock held).
    Entries::iterator pending();
    // Steps on this thread when no worker runs, else waits, until done says
    // the wanted result is there (called with _lock held).
    template <typename Done>
    void await(std::unique_lock<std::mutex>& held, Done done);
    void work();
    void requestStop();

    // Guards the entries' shared state and the worker's.
    std::mutex _lock;
    std::condition_variable _progress;
    Entries _entries;
    bool _working;  // a worker runs
    bool _stop;
    // Held by the one thread that steps; guards _scratch.
    std::mutex _stepping;
    PngScratch _scratch;
    std::thread _worker;
};

#endif
