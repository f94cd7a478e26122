// FramesAhead: the worker's steps and the taking side. The constructor and
// the take operations run on the thread that builds the screens; work and
// step on the worker (or, without one, on the taking thread).
#include "gfx/FramesAhead.h"

#include <exception>

#include "gfx/AnimatedSequence.h"

FramesAhead::FramesAhead(const std::vector<Plan>& plans, const std::vector<Picture>& pictures,
                         const ThreadFactory& factory)
    : _stop(false), _sequence(0), _file(0)
{
    // A picture is a sequence of one file of its own key, found only by its place.
    for (const Picture& picture : pictures) {
        Sequence sequence;
        sequence.flags = AnimatedSequence::COLOR_KEYED;
        sequence.picture = true;
        sequence.key = picture.key;
        sequence.files.push_back(picture.path);
        sequence.surfaces.resize(1);
        _sequences.push_back(std::move(sequence));
    }
    for (const Plan& plan : plans) {
        Sequence sequence;
        sequence.directory = plan.directory;
        sequence.flags = plan.flags;
        sequence.picture = false;
        sequence.key = AnimatedSequence::KEY;
        for (const MyString& name : frameNames(plan.directory))
            sequence.files.push_back(MyString::join_path(plan.directory, name));
        sequence.surfaces.resize(sequence.files.size());
        sequence.complete = sequence.files.empty();
        _sequences.push_back(std::move(sequence));
    }
    std::vector<std::thread> started = startThreads(
        1, [this] { work(); }, factory);
    if (!started.empty())
        _worker = std::move(started.front());
}

FramesAhead::~FramesAhead()
{
    _stop = true;
    if (_worker.joinable())
        _worker.join();
}

int FramesAhead::find(const MyString& directory, unsigned flags, const std::vector<MyString>& files) const
{
    for (size_t i = 0; i < _sequences.size(); ++i) {
        const Sequence& sequence = _sequences[i];
        if (!sequence.picture && sequence.directory == directory && sequence.flags == flags && sequence.files == files
            && !files.empty())
            return static_cast<int>(i);
    }
    return -1;
}

bool FramesAhead::complete(int sequence)
{
    std::lock_guard<std::mutex> held(_lock);
    return _sequences[static_cast<size_t>(sequence)].complete;
}

bool FramesAhead::finished()
{
    std::lock_guard<std::mutex> held(_lock);
    for (const Sequence& sequence : _sequences)
        if (!sequence.complete)
            return false;
    return true;
}

bool FramesAhead::decoded(int sequence, size_t k)
{
    std::lock_guard<std::mutex> held(_lock);
    return _sequences[static_cast<size_t>(sequence)].decoded > k;
}

template <typename Done>
void FramesAhead::await(std::unique_lock<std::mutex>& held, Done done)
{
    while (!done()) {
        if (_worker.joinable()) {
            _progress.wait(held);
        } else {
            held.unlock();
            const bool more = step();
            held.lock();
            if (!more)
                return;
        }
    }
}

SurfacePtr FramesAhead::takeFrame(int index, size_t k)
{
    std::unique_lock<std::mutex> held(_lock);
    Sequence& sequence = _sequences[static_cast<size_t>(index)];
    await(held, [&] { return sequence.decoded > k; });
    return std::move(sequence.surfaces[k]);
}

SurfacePtr FramesAhead::takePicture(size_t i)
{
    return takeFrame(static_cast<int>(i), 0);
}

std::unique_ptr<FrameChanges> FramesAhead::takeChanges(int index)
{
    std::unique_lock<std::mutex> held(_lock);
    Sequence& sequence = _sequences[static_cast<size_t>(index)];
    await(held, [&] { return sequence.complete; });
    if (sequence.failed || !sequence.complete)
        return nullptr;
    return std::move(sequence.changes);
}

void FramesAhead::work()
{
    // At the ordinary priority: a lowered one would let any busy process
    // starve the worker while a tick waits for it. The ticks still come in
    // time on one core, as they wake the timer thread for a short while.
    while (step()) {
    }
}

bool FramesAhead::step()
{
    while (_sequence < _sequences.size() && _file >= _sequences[_sequence].files.size()) {
        ++_sequence;
        _file = 0;
    }
    if (_stop || _sequence >= _sequences.size())
        return false;
    Sequence& sequence = _sequences[_sequence];
    const size_t k = _file++;
    const bool last = _file == sequence.files.size();
    const bool keyed = (sequence.flags & AnimatedSequence::COLOR_KEYED) != 0;
    SurfacePtr surface = decodeFrameFile(sequence.files[k], keyed, sequence.key, _scratch);
    if ((sequence.flags & AnimatedSequence::CHANGES_ONLY) == 0) {
        std::lock_guard<std::mutex> held(_lock);
        sequence.surfaces[k] = std::move(surface);
        sequence.decoded = k + 1;
        sequence.complete = last;
        _progress.notify_all();
        return true;
    }
    // A loop of changes: its FrameChanges belongs to this thread until the
    // sequence is complete.
    bool kept = false;
    try {
        if (surface != nullptr && k == 0) {
            sequence.changes.reset(new FrameChanges(std::move(surface)));
            kept = true;
        } else if (surface != nullptr) {
            sequence.changes->append(std::move(surface));
            kept = true;
        }
        if (kept && last)
            sequence.changes->finish();
    } catch (const std::exception&) {
        kept = false;  // out of memory: the sequence loads its files itself
    }
    std::lock_guard<std::mutex> held(_lock);
    sequence.decoded = k + 1;
    if (!kept) {
        sequence.failed = true;
        sequence.changes.reset();
        _file = sequence.files.size();  // the rest of this sequence is not needed
    }
    sequence.complete = last || !kept;
    _progress.notify_all();
    return true;
}
