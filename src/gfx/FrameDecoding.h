// FrameDecoding: turning picture files into surfaces for the animated
// sequences, on worker threads. decodeFrameFile is the one place where a
// frame's path becomes a surface; it never raises and reports nothing, so it
// may run on any thread: the thread that owns the screen reports a file that
// gives null (by loading it through ImageFrame, which raises "cannot load %q").
//
// Worker threads are started through a ThreadFactory, so that a thread which
// cannot be started (the factory throws, as std::thread does when the system
// refuses one) is survivable: the work is done by the threads that did start,
// or by the calling thread when none did, and every started thread is joined.
#ifndef QB_GFX_FRAMEDECODING_H
#define QB_GFX_FRAMEDECODING_H

#include <SDL.h>

#include <functional>
#include <thread>
#include <vector>

#include "gfx/PngReader.h"
#include "sys/core/MyString.h"

using ThreadFactory = std::function<std::thread(std::function<void()>)>;

// The factory of the program: a plain std::thread.
std::thread startThread(std::function<void()> work);

// Starts up to count threads running work; stops at the first the factory
// cannot start. The result holds only joinable threads.
std::vector<std::thread> startThreads(size_t count, const std::function<void()>& work, const ThreadFactory& factory);

// The surface of one frame file (the fast reader for plain RGB files, the
// image loader for the rest), keyed like ImageFrame::load with a key when
// keyed; null when it cannot be read or memory runs out.
SDL_Surface* decodeFrameFile(const MyString& path, bool keyed, Uint32 key, PngScratch& scratch) noexcept;

// Every file decoded (null where it cannot be read), in order, on the
// calling thread and up to one helper thread per further core (at most 15).
std::vector<SDL_Surface*> decodeFrameFiles(const std::vector<MyString>& files, bool keyed, Uint32 key,
                                           const ThreadFactory& factory = startThread);

#endif
