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

Preloader::Entries::iterator Preloader::pending()
{
    return std::find_if(_entries.begin(), _entries.end(), [](const Entry& entry) { return !entry.done(); });
}

bool Preloader::step()
{
    std::lock_guard<std::mutex> stepping(_stepping);
    std::unique_lock<std::mutex> held(_lock);
    const Entries::iterator entry = pending();
    if (entry == _entries.end())
        return false;
    if (!entry->listed) {
        const MyString directory = entry->path;
        held.unlock();
        std::vector<MyString> files;
        for (const MyString& name : frameNames(directory))
            files.push_back(MyString::join_path(directory, name));
        held.lock();
        entry->files = std::move(files);
        if (entry->keeping != FrameKeeping::changes)
            entry->frames.resize(entry->files.size());
        entry->listed = true;
        _progress.notify_all();
        return true;
    }
    const size_t k = entry->decoded;
    const MyString file = entry->files[k];
    const bool last = k + 1 == entry->files.size();
    const bool loop = entry->keeping == FrameKeeping::changes;
    const bool keyed = entry->keyed;
    const Uint32 key = entry->key;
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
    std::unique_ptr<FrameChanges> givenUp;
    held.lock();
    if (failed)
        givenUp = std::move(entry->changes);  // freed below, outside the lock
    else if (!loop)
        entry->frames[k] = std::move(surface);
    entry->failed = failed;
    entry->decoded = k + 1;
    _progress.notify_all();
    held.unlock();
    return true;
}

MyString Preloader::nextPath()
{
    std::lock_guard<std::mutex> held(_lock);
    const Entries::iterator entry = pending();
    if (entry == _entries.end())
        return MyString();
    return entry->listed ? entry->files[entry->decoded] : entry->path;
}

bool Preloader::planDecoded()
{
    std::lock_guard<std::mutex> held(_lock);
    return pending() == _entries.end();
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
    Entry taken = std::move(*found);
    _entries.erase(found);
    held.unlock();
    if (!taken.done() || taken.failed || taken.files != files)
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
