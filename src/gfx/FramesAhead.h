// FramesAhead: the frames of a screen's animated sequences and its single
// pictures, decoded before the screen is made, so that the screen switch
// takes them over instead of decoding inside a refresh tick. One worker thread decodes the files in
// order, the pictures first, then sequence after sequence; a looping
// sequence made of changes
// (AnimatedSequence::CHANGES_ONLY) is built into its FrameChanges on the
// worker too, each full frame freed once its changes are kept. A sequence takes its frames one by one and waits only
// for the frame it needs; if the worker could not be started, the taking thread decodes what it needs itself.
//
// The worker calls only decodeFrameFile and FrameChanges: no framework
// object, no call stack, no diagnostics. A file that cannot be read is left
// for the taking thread to report. The destructor stops the worker after the
// file in hand and joins it, and frees whatever was not taken.
//
// Made and used on the refresh timer's thread; the worker meets it only
// under _lock.
#ifndef QB_GFX_FRAMESAHEAD_H
#define QB_GFX_FRAMESAHEAD_H

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gfx/FrameChanges.h"
#include "gfx/FrameDecoding.h"
#include "sys/core/MyString.h"

class FramesAhead {
public:
    struct Plan {
        MyString directory;
        unsigned flags;  // AnimatedSequence's construction flags
    };

    // A picture file, keyed as ImageFrame::load with the key does.
    struct Picture {
        MyString path;
        Uint32 key;
    };

    explicit FramesAhead(const std::vector<Plan>& plans, const std::vector<Picture>& pictures = {},
                         const ThreadFactory& factory = startThread);
    ~FramesAhead();
    FramesAhead(const FramesAhead&) = delete;
    FramesAhead& operator=(const FramesAhead&) = delete;

    // The sequence planned for this directory and flags, if it lists exactly
    // these files; -1 otherwise.
    int find(const MyString& directory, unsigned flags, const std::vector<MyString>& files) const;
    // Whether the sequence's frames are all decoded (for a loop of changes:
    // built, or given up), without waiting.
    bool complete(int sequence);
    bool decoded(int sequence, size_t k);
    // Whether everything planned is complete.
    bool finished();
    // Waits for frame k; the caller owns the result, null when the file
    // cannot be read. Each frame is taken at most once.
    SurfacePtr takeFrame(int sequence, size_t k);
    // Waits for the loop of changes; null when a frame could not be read, did
    // not fit the first or memory ran out (the caller then loads the files
    // itself and reports what is wrong).
    std::unique_ptr<FrameChanges> takeChanges(int sequence);

    // Waits for picture i (in the order given); the caller owns the result,
    // null when the file cannot be read. Taken at most once.
    SurfacePtr takePicture(size_t i);

    // Whether a worker thread runs (false when the factory could not start one).
    bool hasWorker() const { return _worker.joinable(); }

private:
    struct Sequence {
        MyString directory;
        unsigned flags;
        bool picture;
        Uint32 key;
        std::vector<MyString> files;
        std::vector<SurfacePtr> surfaces;
        size_t decoded = 0;  // frames 0 .. decoded - 1 are done
        std::unique_ptr<FrameChanges> changes;
        bool failed = false;  // the loop of changes was given up
        bool complete = false;
    };

    // Decodes the next file; false when every file is done or the worker is
    // to stop. Only ever one thread steps: the worker, or without one the
    // taking thread.
    bool step();
    void work();
    // Steps on this thread when there is no worker, else waits, until done
    // says the wanted result is there (called with _lock held).
    template <typename Done>
    void await(std::unique_lock<std::mutex>& held, Done done);

    std::vector<Sequence> _sequences;
    // Guards every Sequence's results and progress.
    std::mutex _lock;
    std::condition_variable _progress;
    std::atomic<bool> _stop;
    size_t _sequence;  // the stepping thread's position
    size_t _file;
    PngScratch _scratch;  // the stepping thread's
    std::thread _worker;
};

#endif
