// FramesFreedAsShown: freeing the frames that have been passed, and taking
// the coming ones from the source. Runs on the thread that draws the sequence.
#include "gfx/FramesFreedAsShown.h"

#include "gfx/FrameDecoding.h"

namespace {

// Null surfaces stand in for the frames still to come, so that count() gives the full length from
// the start.
std::vector<SurfacePtr> padded(std::vector<SurfacePtr> first, size_t count)
{
    first.resize(count);
    return first;
}

}  // namespace

FramesFreedAsShown::Source::~Source() = default;

// With _taken already at count(), frame never turns to the source, which is null here.
FramesFreedAsShown::FramesFreedAsShown(std::vector<SurfacePtr> frames)
    : HeldFrames(std::move(frames)), _freedBelow(0), _taken(count()), _keyed(false)
{
}

FramesFreedAsShown::FramesFreedAsShown(std::vector<SurfacePtr> first, std::unique_ptr<Source> source,
                                       std::vector<MyString> files, bool keyed)
    : HeldFrames(padded(std::move(first), files.size())), _freedBelow(0), _taken(0), _source(std::move(source)),
      _files(std::move(files)), _keyed(keyed)
{
    // Counts the leading frames already present; the first null one is where taking from the
    // source begins.
    while (_taken < count() && _frames[_taken].data() != nullptr)
        ++_taken;
}

SDL_Surface* FramesFreedAsShown::frame(int index)
{
    // Frames are taken strictly in order, including those skipped over: with _taken at 2, asking
    // for 4 takes 2, 3 and 4.
    for (; _taken <= index && _taken < count(); ++_taken) {
        ImageFrame& coming = _frames[_taken];
        coming.setData(_source->take(static_cast<size_t>(_taken)));
        if (coming.data() != nullptr)
            continue;
        // The source had no surface for this file, so it is loaded here, where an unreadable file
        // can be reported.
        const MyString& file = _files[static_cast<size_t>(_taken)];
        if (_keyed)
            coming.load(file, SEQUENCE_KEY);
        else
            coming.load(file);
    }
    return HeldFrames::frame(index);
}

void FramesFreedAsShown::release(int index)
{
    // Frame index itself stays: release(3) after release(1) frees 1 and 2. A repeated or lower
    // index frees nothing.
    for (; _freedBelow < index; ++_freedBelow)
        _frames[_freedBelow].free();
    if (_source != nullptr)
        _source->shown(static_cast<size_t>(index));
}
