// FrameDecoding: turning picture files into surfaces for the animated
// sequences, on any thread. decodeFrameFile is the one place where a frame's
// path becomes a surface; it never raises and reports nothing, so it may run
// on any thread: the thread that owns the screen reports a file that gives
// null (by loading it through ImageFrame, which raises "cannot load %q").
//
// Helper threads are started through a ThreadFactory, so that a thread which
// cannot be started (the factory throws, as std::thread does when the system
// refuses one, or where there are no threads at all) is survivable: the work
// is done by the threads that did start, or by the calling thread when none
// did, and every started thread is joined.
#ifndef QB_GFX_FRAMEDECODING_H
#define QB_GFX_FRAMEDECODING_H

#include <SDL.h>

#include <functional>
#include <list>
#include <thread>
#include <vector>

#include "gfx/PngReader.h"
#include "gfx/SurfacePtr.h"
#include "sys/core/MyString.h"

// The colour of a sequence's frames that becomes transparent when the
// sequence is colour-keyed.
constexpr Uint32 SEQUENCE_KEY = 0xFF00FF;

using ThreadFactory = std::function<std::thread(std::function<void()>)>;

// The process-wide settings that decoding on several threads relies on: the
// image loader, where the build has one, set up once (it sets itself up on
// first use, which must not race), and the allocator's threshold for mapping memory of its own fixed
// below a window-sized frame. Left to itself the allocator raises that
// threshold once such a frame is freed and from then on keeps freed frames in
// per-thread pools; fixed, every frame maps its own pages and gives them back
// when freed, so that the resident memory is what is held. Called once at
// program start, before any thread decodes.
void prepareFrameDecoding();

// The factory of the program: a plain std::thread.
std::thread startThread(std::function<void()> work);

// Starts up to count threads running work; stops at the first the factory
// cannot start. The result holds only joinable threads.
std::vector<std::thread> startThreads(size_t count, const std::function<void()>& work, const ThreadFactory& factory);

// The names of a directory's files (sub-directories are skipped) in play
// order: the order of their names, byte by byte, as the platform's listing
// comes in no stable order. Empty when it is not a directory.
std::list<MyString> frameNames(const MyString& directory);

// The surface of one frame file (the fast reader for plain RGB files, the
// image loader for the rest), keyed like ImageFrame::load with a key when
// keyed; null when it cannot be read or memory runs out.
SurfacePtr decodeFrameFile(const MyString& path, bool keyed, Uint32 key, PngScratch& scratch) noexcept;

// Every file decoded (null where it cannot be read), in order, on the
// calling thread and up to one helper thread per further core (at most 15).
std::vector<SurfacePtr> decodeFrameFiles(const std::vector<MyString>& files, bool keyed, Uint32 key,
                                         const ThreadFactory& factory = startThread);

#endif
