// Preloader: planning, the steps and the taking side. plan and the take
// operations run on the thread that starts the screens; step on the worker,
// on the shell's thread, or (without either) on the taking thread.
#include "gfx/Preloader.h"

#include <algorithm>
#include <chrono>
#include <exception>

Preloader::Preloader() : _working(false), _stop(false) {}

Preloader::~Preloader()
{
    requestStop();
    if (_worker.joinable())
        _worker.join();
}

void Preloader::plan(const ScreenFiles& files)
{
    std::lock_guard<std::mutex> held(_lock);
    for (const ScreenFiles::Sequence& sequence : files.sequences) {
        _entries.emplace_back();
        Entry& entry = _entries.back();
        entry.path = sequence.directory;
        entry.picture = false;
        entry.keyed = sequence.colorKeyed;
        entry.key = SEQUENCE_KEY;
        entry.keeping = sequence.keeping;
    }
    // A picture is a sequence of one file, listed from the start.
    for (const ScreenFiles::Picture& picture : files.pictures) {
        _entries.emplace_back();
        Entry& entry = _entries.back();
        entry.path = picture.path;
        entry.picture = true;
        entry.keyed = picture.keyed;
        entry.key = picture.key;
        entry.keeping = FrameKeeping::held;
        entry.listed = true;
        entry.files.push_back(picture.path);
        entry.frames.resize(1);
    }
    _progress.notify_all();
}

Preloader::Entries::iterator Preloader::planned()
{
    return std::find_if(_entries.begin(), _entries.end(),
                        [](const Entry& entry) { return !entry.handedOver && !entry.done(); });
}

Preloader::Entries::iterator Preloader::pending()
{
    const Entries::iterator coming = std::find_if(_entries.begin(), _entries.end(),
                                                  [](const Entry& entry) { return entry.coming(); });
    return coming != _entries.end() ? coming : planned();
}

bool Preloader::step()
{
    std::lock_guard<std::mutex> stepping(_stepping);
    Entries::iterator entry = _entries.end();
    try {
        return stepEntry(entry);
    } catch (const std::bad_alloc&) {
        // On the worker nothing may leave, and a step retried at once would
        // only meet the shortage again: the entry is given up.
        giveUp(entry);
        return true;
    }
}

bool Preloader::stepEntry(Entries::iterator& entry)
{
    // What is not kept (a frame only checked, a loop given up, the frames of
    // a sequence that is gone) is freed on return, outside the lock. Made
    // first: once the entry is in use, nothing here allocates.
    std::unique_ptr<FrameChanges> givenUp;
    Entry gone;
    std::unique_lock<std::mutex> held(_lock);
    entry = pending();
    if (entry == _entries.end())
        return false;
    if (!entry->listed) {
        const MyString directory = entry->path;
        held.unlock();
        std::vector<MyString> files;
        for (const MyString& name : frameNames(directory))
            files.push_back(MyString::join_path(directory, name));
        held.lock();
        if (entry->keeping != FrameKeeping::changes)
            entry->frames.resize(files.size());
        entry->files = std::move(files);
        entry->listed = true;
        _progress.notify_all();
        return true;
    }
    const bool again = entry->handedOver;
    const size_t k = again ? entry->again : entry->decoded;
    const MyString file = entry->files[k];
    const bool last = k + 1 == entry->files.size();
    const bool loop = entry->keeping == FrameKeeping::changes;
    // A frame of a sequence freed as shown past the first few is only
    // checked now: it is decoded again once it comes up.
    const bool kept = again || entry->keeping != FrameKeeping::freedAsShown || k < HELD_AHEAD;
    const bool keyed = entry->keyed;
    const Uint32 key = entry->key;
    entry->inUse = true;
    held.unlock();

    SurfacePtr surface = decodeFrameFile(file, keyed, key, _scratch);
    bool failed = surface == nullptr;
    if (loop && !failed) {
        // The loop of changes is this thread's until the entry is done.
        try {
            if (k == 0)
                entry->changes.reset(new FrameChanges(std::move(surface)));
            else
                entry->changes->append(std::move(surface));
            if (last)
                entry->changes->finish();
        } catch (const std::exception&) {
            failed = true;  // out of memory: the sequence reads its files itself
        }
    }
    held.lock();
    entry->inUse = false;
    if (entry->abandoned) {
        gone = std::move(*entry);
        _entries.erase(entry);
    } else if (again) {
        // Null when it cannot be read now: the sequence reads it and reports it.
        entry->frames[k] = std::move(surface);
        entry->again = k + 1;
    } else {
        if (failed)
            givenUp = std::move(entry->changes);
        else if (!loop && kept)
            entry->frames[k] = std::move(surface);
        entry->failed = failed;
        entry->decoded = k + 1;
    }
    _progress.notify_all();
    held.unlock();
    return true;
}

void Preloader::giveUp(Entries::iterator entry)
{
    std::lock_guard<std::mutex> held(_lock);
    // Memory ran out before the step found its entry: the one it would have had.
    if (entry == _entries.end())
        entry = pending();
    if (entry != _entries.end()) {
        // It was not yet in use: a frame coming up is left to the sequence,
        // which reads it itself, and any other entry counts as failed, so
        // that its screen reads its files itself (and reports them).
        if (entry->handedOver)
            ++entry->again;
        else
            entry->listed = entry->failed = true;
    }
    _progress.notify_all();
}

MyString Preloader::nextPath()
{
    std::lock_guard<std::mutex> held(_lock);
    const Entries::iterator entry = pending();
    if (entry == _entries.end())
        return MyString();
    if (!entry->listed)
        return entry->path;
    return entry->files[entry->handedOver ? entry->again : entry->decoded];
}

bool Preloader::planDecoded()
{
    std::lock_guard<std::mutex> held(_lock);
    return planned() == _entries.end();
}

bool Preloader::startWorker(const ThreadFactory& factory)
{
    std::lock_guard<std::mutex> held(_lock);
    if (_working)
        return true;
    std::vector<std::thread> started = startThreads(
        1, [this] { work(); }, factory);
    if (started.empty())
        return false;
    _worker = std::move(started.front());
    _working = true;
    return true;
}

void Preloader::requestStop()
{
    std::lock_guard<std::mutex> held(_lock);
    _stop = true;
    _progress.notify_all();
}

bool Preloader::stopWorker(Uint32 waitMs)
{
    requestStop();
    std::unique_lock<std::mutex> held(_lock);
    if (!_progress.wait_for(held, std::chrono::milliseconds(waitMs), [this] { return !_working; }))
        return false;
    held.unlock();
    if (_worker.joinable())
        _worker.join();
    return true;
}

void Preloader::work()
{
    // At the ordinary priority: a lowered one would let any busy process
    // starve the worker while a tick waits for it. The ticks still come in
    // time on one core, as they wake the timer thread for a short while.
    std::unique_lock<std::mutex> held(_lock);
    while (!_stop) {
        if (pending() == _entries.end()) {
            _progress.wait(held);
            continue;
        }
        held.unlock();
        step();
        held.lock();
    }
    _working = false;
    _progress.notify_all();
}

template <typename Done>
void Preloader::await(std::unique_lock<std::mutex>& held, Done done)
{
    while (!done()) {
        if (_working) {
            _progress.wait(held);
            continue;
        }
        held.unlock();
        const bool more = step();
        held.lock();
        if (!more)
            return;
    }
}

std::unique_ptr<FrameStore> Preloader::takeSequence(const MyString& directory, bool colorKeyed, FrameKeeping keeping,
                                                    const std::vector<MyString>& files)
{
    std::unique_lock<std::mutex> held(_lock);
    const Entries::iterator found = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& entry) {
        return !entry.picture && entry.path == directory && entry.keyed == colorKeyed && entry.keeping == keeping;
    });
    if (found == _entries.end())
        return nullptr;
    await(held, [&] { return found->done(); });
    const bool usable = found->done() && !found->failed && found->files == files;
    if (usable && keeping == FrameKeeping::freedAsShown && files.size() > HELD_AHEAD) {
        // The entry stays to decode the frames to come; it has the rest.
        std::vector<SurfacePtr> first;
        for (size_t k = 0; k < HELD_AHEAD; ++k)
            first.push_back(std::move(found->frames[k]));
        found->handedOver = true;
        found->again = HELD_AHEAD;
        held.unlock();
        return std::unique_ptr<FrameStore>(new FramesFreedAsShown(
            std::move(first), std::unique_ptr<Coming>(new Coming(*this, found)), files, colorKeyed));
    }
    Entry taken = std::move(*found);
    _entries.erase(found);
    held.unlock();
    if (!usable)
        return nullptr;
    if (keeping == FrameKeeping::changes)
        return std::move(taken.changes);
    return keepFrames(keeping, std::move(taken.frames));
}

SurfacePtr Preloader::takePicture(const MyString& path, bool keyed, Uint32 key)
{
    std::unique_lock<std::mutex> held(_lock);
    const Entries::iterator found = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& entry) {
        return entry.picture && entry.path == path && entry.keyed == keyed && (!keyed || entry.key == key);
    });
    if (found == _entries.end())
        return nullptr;
    await(held, [&] { return found->done(); });
    SurfacePtr picture = std::move(found->frames.front());
    _entries.erase(found);
    return picture;
}

Preloader::Coming::~Coming()
{
    Entry gone;  // its frames are freed on return, outside the lock
    std::lock_guard<std::mutex> held(_preloader._lock);
    if (_entry->inUse) {
        _entry->abandoned = true;
        return;
    }
    gone = std::move(*_entry);
    _preloader._entries.erase(_entry);
}

SurfacePtr Preloader::Coming::take(size_t k)
{
    std::unique_lock<std::mutex> held(_preloader._lock);
    // Asked for, it is about to be shown: it is within reach of the steps
    // even when the sequence has skipped frames.
    _entry->shown = std::max(_entry->shown, k);
    _preloader._progress.notify_all();
    _preloader.await(held, [this, k] { return _entry->again > k; });
    return std::move(_entry->frames[k]);
}

void Preloader::Coming::shown(size_t k)
{
    std::lock_guard<std::mutex> held(_preloader._lock);
    if (k <= _entry->shown)
        return;
    _entry->shown = k;
    _preloader._progress.notify_all();
}
