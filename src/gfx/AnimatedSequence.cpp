// AnimatedSequence: loading every frame of a directory (decoded here on a few
// helper threads, or taken from the frames decoded ahead) and the integer
// frame arithmetic. Runs on the thread that builds or refreshes its screen.
#include "gfx/AnimatedSequence.h"

#include <list>

#include "gfx/FrameDecoding.h"
#include "gfx/ImageFrame.h"
#include "sys/core/Assertion.h"
#include "sys/core/TracedCall.h"
#include "sys/util/FilePath.h"

AnimatedSequence::AnimatedSequence(const MyString& directory, int frameMs, unsigned flags, FrameKeeping keeping,
                                   PreloadedFiles* preloaded)
    : Locatable(0, 0, 0, 0), _frameMs(frameMs), _elapsed(0), _index(0), _count(0),
      _colorKeyed((flags & COLOR_KEYED) != 0), _loop((flags & LOOP) != 0), _finished(false), _alpha(255)
{
    const TracedCall traced(*this, "AnimatedSequence", __FILE__, __LINE__);
    // A frame time of 0 or less would never let a frame change end.
    QB_ASSERT(frameMs > 0);
    QB_ASSERT(!_loop || keeping != FrameKeeping::freedAsShown);
    set_name(MyString::file_part(directory));
    if (!FilePath(directory).is_directory())
        raise_error("%q is not a valid directory", directory);
    const std::list<MyString> names = frameNames(directory);
    _count = static_cast<int>(names.size());
    trace("%d image files found", MyString(_count));
    if (_count == 0)
        raise_error("no image files found in %q", directory);
    std::vector<MyString> files;
    for (const MyString& name : names) {
        trace("loading image %q", name);
        files.push_back(MyString::join_path(directory, name));
    }
    if (preloaded != nullptr)
        _frames = preloaded->takeSequence(directory, _colorKeyed, keeping, files);
    if (_frames == nullptr)
        _frames = loadHere(files, keeping);
    const SDL_Surface* first = _frames->frame(0);
    _rect.w = static_cast<Uint16>(first->w);
    _rect.h = static_cast<Uint16>(first->h);
}

const MyString& AnimatedSequence::class_name() const
{
    static const MyString name("AnimatedSequence");
    return name;
}

std::unique_ptr<FrameStore> AnimatedSequence::loadHere(const std::vector<MyString>& files, FrameKeeping keeping) const
{
    std::vector<SurfacePtr> frames = decodeFrameFiles(files, _colorKeyed, SEQUENCE_KEY);
    for (size_t k = 0; k < frames.size(); ++k) {
        if (frames[k] != nullptr)
            continue;
        // The frame's own load reports the file as a load of it alone would
        // (or reads what has changed since).
        ImageFrame frame;
        if (_colorKeyed)
            frame.load(files[k], SEQUENCE_KEY);
        else
            frame.load(files[k]);
        frames[k] = std::move(frame._data);
    }
    return keepFrames(keeping, std::move(frames));
}

void AnimatedSequence::advance(int elapsed)
{
    _elapsed += elapsed;
    while (_elapsed > _frameMs) {
        _elapsed -= _frameMs;
        const int next = _index + 1;
        if (next >= _count) {
            if (_loop) {
                _index = 0;
            } else {
                _finished = true;
                _index = _count - 1;
            }
        } else {
            _index = next;
        }
    }
}

void AnimatedSequence::draw(SDL_Surface* target)
{
    SDL_Surface* frame = _frames->frame(_index);
    _frames->release(_index);
    SDL_SetAlpha(frame, SDL_SRCALPHA, static_cast<Uint8>(_alpha & 0xFF));
    SDL_UpperBlit(frame, nullptr, target, &_rect);
}
