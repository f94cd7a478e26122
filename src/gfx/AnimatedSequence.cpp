// AnimatedSequence: loading every frame of a directory (decoded here on a few
// helper threads, or taken from the frames decoded ahead) and the integer
// frame arithmetic. Runs on the thread that builds or refreshes its screen.
#include "gfx/AnimatedSequence.h"

#include "gfx/FrameDecoding.h"
#include "gfx/FramesAhead.h"
#include "sys/core/Assertion.h"
#include "sys/util/FilePath.h"

AnimatedSequence::AnimatedSequence(const MyString& directory, int frameMs, unsigned flags, FramesAhead* ahead)
    : Locatable(0, 0, 0, 0), _frameMs(frameMs), _elapsed(0), _index(0), _count(0),
      _colorKeyed((flags & COLOR_KEYED) != 0), _loop((flags & LOOP) != 0), _finished(false), _alpha(255),
      _freeShown((flags & FREE_SHOWN) != 0), _ahead(ahead), _aheadSequence(-1), _taken(0), _freedBelow(0),
      _changesAhead(false)
{
    enter("AnimatedSequence", __FILE__, __LINE__);
    // A frame time of 0 or less would never let a frame change end.
    QB_ASSERT(frameMs > 0);
    set_name(MyString::file_part(directory));
    if (!FilePath(directory).is_directory())
        raise_error("%q is not a valid directory", directory);
    const std::list<MyString> names = frameNames(directory);
    _count = static_cast<int>(names.size());
    trace("%d image files found", MyString(_count));
    if (_count == 0)
        raise_error("no image files found in %q", directory);
    _frames.resize(static_cast<size_t>(_count));
    for (const MyString& name : names) {
        trace("loading image %q", name);
        _files.push_back(MyString::join_path(directory, name));
    }
    const bool changesOnly = (flags & CHANGES_ONLY) != 0;
    if (_ahead != nullptr)
        _aheadSequence = _ahead->find(directory, flags, _files);
    if (_aheadSequence < 0) {
        loadHere(changesOnly);
    } else if (changesOnly) {
        if (_ahead->complete(_aheadSequence))
            takeChangesAhead();
        else
            _changesAhead = true;
    } else {
        // Frame 0 in any case (it gives the size); the others as far as they
        // are ready, so that an unreadable one is reported now, as a sequence
        // loaded here reports it.
        size_t ready = 1;
        while (ready < _files.size() && _ahead->decoded(_aheadSequence, ready))
            ++ready;
        takeAhead(ready - 1);
    }
    const SDL_Surface* first = _changes != nullptr ? _changes->frame(0) : _frames[0].data();
    if (first != nullptr) {  // null only for a loop of changes still decoding ahead
        _rect.w = static_cast<Uint16>(first->w);
        _rect.h = static_cast<Uint16>(first->h);
    }
    leave(__FILE__, __LINE__);
}

const MyString& AnimatedSequence::class_name() const
{
    static const MyString name("AnimatedSequence");
    return name;
}

void AnimatedSequence::loadFrame(size_t k)
{
    if (_colorKeyed)
        _frames[static_cast<int>(k)].load(_files[k], KEY);
    else
        _frames[static_cast<int>(k)].load(_files[k]);
}

void AnimatedSequence::loadHere(bool changesOnly)
{
    std::vector<SurfacePtr> decoded = decodeFrameFiles(_files, _colorKeyed, KEY);
    for (size_t k = 0; k < decoded.size(); ++k) {
        if (decoded[k] != nullptr) {
            _frames[static_cast<int>(k)].setData(std::move(decoded[k]));
        } else {
            // The frame's own load reports the file as a load of it alone would;
            // the frames not yet taken are loaded one by one from here on.
            for (SurfacePtr& rest : decoded)
                rest.reset();
            loadFrame(k);
        }
    }
    if (changesOnly)
        keepChanges();
}

void AnimatedSequence::keepChanges()
{
    std::unique_ptr<FrameChanges> changes(new FrameChanges(std::move(_frames[0]._data)));
    for (int k = 1; k < _count; ++k)
        changes->append(std::move(_frames[k]._data));
    changes->finish();
    _changes = std::move(changes);
}

void AnimatedSequence::takeAhead(size_t k)
{
    for (; _taken <= k; ++_taken) {
        SurfacePtr surface = _ahead->takeFrame(_aheadSequence, _taken);
        if (surface != nullptr)
            _frames[static_cast<int>(_taken)].setData(std::move(surface));
        else
            loadFrame(_taken);
    }
}

void AnimatedSequence::takeChangesAhead()
{
    _changesAhead = false;
    _changes = _ahead->takeChanges(_aheadSequence);
    if (_changes == nullptr) {
        // Reports the file that could not be read, or keeps what does not fit.
        loadHere(true);
    }
    const SDL_Surface* working = _changes != nullptr ? _changes->frame(_index) : _frames[0].data();
    _rect.w = static_cast<Uint16>(working->w);
    _rect.h = static_cast<Uint16>(working->h);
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
    if (_changesAhead)
        takeChangesAhead();
    if (_changes != nullptr) {
        SDL_Surface* working = _changes->frame(_index);
        SDL_SetAlpha(working, SDL_SRCALPHA, static_cast<Uint8>(_alpha & 0xFF));
        SDL_UpperBlit(working, nullptr, target, &_rect);
        return;
    }
    ImageFrame& frame = _frames[_index];
    if (_aheadSequence >= 0 && _taken <= static_cast<size_t>(_index))
        takeAhead(static_cast<size_t>(_index));
    if (_freeShown)
        for (; _freedBelow < _index; ++_freedBelow)
            _frames[_freedBelow].free();
    frame.setAlpha(_alpha);
    frame.blit(target, nullptr, &_rect);
}
