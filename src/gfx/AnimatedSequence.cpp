// AnimatedSequence: loading every frame of a directory (decoded on a few
// helper threads that share only an atomic file counter) and the integer
// frame arithmetic. Runs on the thread that builds or refreshes its screen.
#include "gfx/AnimatedSequence.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <thread>
#include <vector>

#include "gfx/ImageUtil.h"
#include "gfx/PngReader.h"
#include "sys/core/Assertion.h"
#include "sys/util/FilePath.h"

namespace {

constexpr unsigned MAX_DECODERS = 16;

// Decodes every file into a surface (null where it cannot be read), keyed
// like ImageFrame::load with a key. A screen switch builds its sequences
// inside one refresh tick, and decoding a window-sized PNG takes milliseconds:
// plain RGB files go through the fast reader, everything else through the
// image loader, and the files are decoded on a few threads at once. The
// decoders call only these and the surface utilities: no framework object,
// no call stack, no diagnostics on them; the caller reports failures.
std::vector<SDL_Surface*> decodeAll(const std::vector<MyString>& files, bool keyed, Uint32 key)
{
    std::vector<SDL_Surface*> surfaces(files.size(), nullptr);
    // The loader sets itself up on first use; done here, not by racing decoders.
    IMG_Init(IMG_INIT_PNG);
    std::atomic<size_t> next(0);
    auto decode = [&] {
        PngScratch scratch;
        for (size_t k = next++; k < files.size(); k = next++) {
            SDL_Surface* surface = ImageFrame::readPicture(files[k], scratch);
            if (surface != nullptr && keyed)
                surface = copyKeyToAlpha(surface, key, false);
            surfaces[k] = surface;
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>(std::min(cores, MAX_DECODERS), files.size()) - 1;
    std::vector<std::thread> decoders;
    for (size_t i = 0; i < helpers; ++i)
        decoders.emplace_back(decode);
    decode();
    for (std::thread& decoder : decoders)
        decoder.join();
    return surfaces;
}

}  // namespace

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
    std::vector<MyString> files;
    for (const MyString& name : names)
        files.push_back(MyString::join_path(directory, name));
    std::vector<SDL_Surface*> decoded = decodeAll(files, _colorKeyed, KEY);
    int k = 0;
    for (const MyString& name : names) {
        trace("loading image %q", name);
        SDL_Surface* surface = decoded[static_cast<size_t>(k)];
        decoded[static_cast<size_t>(k)] = nullptr;
        if (surface != nullptr) {
            _frames[k].setData(surface);
        } else {
            // The frame's own load reports the file as a load of it alone would;
            // the frames not yet taken are loaded one by one from here on.
            for (SDL_Surface*& rest : decoded) {
                SDL_FreeSurface(rest);
                rest = nullptr;
            }
            if (_colorKeyed)
                _frames[k].load(files[static_cast<size_t>(k)], KEY);
            else
                _frames[k].load(files[static_cast<size_t>(k)]);
        }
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
