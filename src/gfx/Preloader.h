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
// changes are kept. A one-shot sequence whose frames are freed as shown
// (FrameKeeping::freedAsShown) has every frame decoded once before the
// switch, so that an unreadable one is reported when the screen starts, but
// only its first HELD_AHEAD frames kept; once the screen plays it, each
// further frame is decoded again as it comes within HELD_AHEAD of the one
// shown, before anything else, and the sequence frees the frames behind.
//
// The stepping side calls only the decoder and FrameChanges: no framework
// object, no call stack, no diagnostics. A file that cannot be read is left
// for the screen to report, and so is an entry that a step finds no memory
// for (a surface that cannot be had, say): it is given up, and the screen
// reads its files itself. The destructor stops the worker after the file
// in hand, joins it, and frees whatever was not taken.
//
// Planned and taken on the thread that starts the screens; stepped by one
// thread at a time. The two meet only under _lock.
#ifndef QB_GFX_PRELOADER_H
#define QB_GFX_PRELOADER_H

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gfx/FrameChanges.h"
#include "gfx/FrameDecoding.h"
#include "gfx/FramesFreedAsShown.h"
#include "gfx/PreloadedFiles.h"
#include "gfx/ScreenFiles.h"

class Preloader : public PreloadedFiles {
public:
    // The frames of a sequence freed as shown that are held at a time: the
    // one shown and the two after it.
    static constexpr size_t HELD_AHEAD = 3;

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
        // A sequence freed as shown, handed over and playing: its frames
        // from `again` on are decoded again as they come up.
        bool handedOver = false;
        size_t shown = 0;        // the frame being shown
        size_t again = 0;        // frames again - 1 and below are decoded again
        bool inUse = false;      // the stepping thread decodes for it now
        bool abandoned = false;  // its sequence is gone; erased once not in use
        bool done() const { return listed && (failed || decoded == files.size()); }
        bool coming() const { return handedOver && !abandoned && again < std::min(files.size(), shown + HELD_AHEAD); }
    };
    using Entries = std::list<Entry>;

    // The frames to come of a sequence handed over, from its entry.
    class Coming : public FramesFreedAsShown::Source {
    public:
        Coming(Preloader& preloader, Entries::iterator entry) : _preloader(preloader), _entry(entry) {}
        ~Coming() override;
        SurfacePtr take(size_t k) override;
        void shown(size_t k) override;

    private:
        Preloader& _preloader;
        Entries::iterator _entry;
    };

    // The entry the next step works on: a frame coming up in a sequence
    // handed over first, then the first planned entry not done; end when
    // there is none (called with _lock held).
    Entries::iterator pending();
    Entries::iterator planned();
    // Steps on this thread when no worker runs, else waits, until done says
    // the wanted result is there (called with _lock held).
    template <typename Done>
    void await(std::unique_lock<std::mutex>& held, Done done);
    // The step itself; entry is set to the entry it works on.
    bool stepEntry(Entries::iterator& entry);
    // Gives up entry (end: the one pending) when a step finds no memory for it.
    void giveUp(Entries::iterator entry);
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
