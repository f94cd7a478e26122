#include "gfx/AnimatedSequence.h"

#include <list>

#include "sys/Assertion.h"
#include "sys/FilePath.h"

AnimatedSequence::AnimatedSequence(const MyString& directory, int frameMs, unsigned flags)
    : Locatable(0, 0, 0, 0), _frameMs(frameMs), _elapsed(0), _index(0), _count(0),
      _colorKeyed((flags & COLOR_KEYED) != 0), _loop((flags & LOOP) != 0), _finished(false),
      _alpha(255)
{
    enter("AnimatedSequence", __FILE__, __LINE__);
    // A frame time of 0 or less would never let a frame change end.
    QB_ASSERT(frameMs > 0);
    set_name(MyString::file_part(directory));
    const FilePath path(directory);
    if (!path.is_directory())
        raise_error("%q is not a valid directory", directory);
    std::list<MyString> names;
    path.list(names, true, false, false, false, false);
    names.sort();
    _count = static_cast<int>(names.size());
    trace("%d image files found", MyString(_count));
    if (_count == 0)
        raise_error("no image files found in %q", directory);
    _frames.resize(static_cast<size_t>(_count));
    int k = 0;
    for (const MyString& name : names) {
        trace("loading image %q", name);
        const MyString file = MyString::join_path(directory, name);
        if (_colorKeyed)
            _frames[k].load(file, KEY);
        else
            _frames[k].load(file);
        ++k;
    }
    _rect.w = static_cast<Uint16>(_frames[0].data()->w);
    _rect.h = static_cast<Uint16>(_frames[0].data()->h);
    leave(__FILE__, __LINE__);
}

const MyString& AnimatedSequence::class_name() const
{
    static const MyString name("AnimatedSequence");
    return name;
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
    ImageFrame& frame = _frames[_index];
    frame.setAlpha(_alpha);
    frame.blit(target, nullptr, &_rect);
}
