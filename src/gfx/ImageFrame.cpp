// ImageFrame: loading (the fast reader first, then the image loader; without
// the loader, the program's reader alone), owning and drawing one surface.
// Runs on the thread that builds or draws a screen.
#include "gfx/ImageFrame.h"

#include "gfx/ImageUtil.h"
#include "gfx/SurfaceMaking.h"
#include "sys/core/Assertion.h"
#include "sys/core/TracedCall.h"
#include "sys/util/FilePath.h"

ImageFrame::ImageFrame(SurfacePtr data) : Abortable(""), _data(std::move(data)) {}

ImageFrame::ImageFrame(const ImageFrame& other) : Abortable(other), _data(nullptr)
{
    QB_ASSERT(other.data() == 0);
}

ImageFrame& ImageFrame::operator=(const ImageFrame& other)
{
    if (this == &other)
        return *this;
    QB_ASSERT(other.data() == 0);
    QB_ASSERT(data() == 0);
    Abortable::operator=(other);
    return *this;
}

ImageFrame::~ImageFrame() = default;

const MyString& ImageFrame::class_name() const
{
    static const MyString name("ImageFrame");
    return name;
}

void ImageFrame::load(const MyString& path)
{
    const TracedCall traced(*this, "load", __FILE__, __LINE__);
    // A surface held before would be lost: the frame lets it go first.
    free();
    PngScratch scratch;
    _data = readPicture(path, scratch);
    if (_data == nullptr)
        raise_error("cannot load %q", path);
}

SurfacePtr ImageFrame::readPicture(const MyString& path, PngScratch& scratch)
{
    if (!FilePath(path).is_regular_file())
        return nullptr;
#ifdef QB_NO_IMAGE_LOADER
    // Every file through the program's own reader, which gives the surfaces
    // the two readers below give.
    return readPng(path.c_str(), scratch);
#else
    // Plain RGB files through the fast reader (the same pixels, in the
    // program's 32-bit layout); all others through the image loader.
    SurfacePtr surface = readPlainRgbPng(path.c_str(), scratch);
    if (surface == nullptr)
        surface = loadWithImageLoader(path.c_str());
    return surface;
#endif
}

void ImageFrame::load(const MyString& path, Uint32 key)
{
    load(path);
    _data = copyKeyToAlpha(_data.get(), key);
}

void ImageFrame::free()
{
    _data.reset();
}

void ImageFrame::setData(SurfacePtr data)
{
    _data = std::move(data);
}

void ImageFrame::setAlpha(int alpha)
{
    QB_ASSERT(data() != 0);
    SDL_SetAlpha(_data.get(), SDL_SRCALPHA, static_cast<Uint8>(alpha & 0xFF));
}

void ImageFrame::blit(SDL_Surface* target, SDL_Rect* source, SDL_Rect* destination)
{
    QB_ASSERT(data() != 0);
    SDL_UpperBlit(_data.get(), source, target, destination);
}

void ImageFrame::blitAt(SDL_Surface* target, int x, int y)
{
    SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y),
                            static_cast<Uint16>(_data == nullptr ? 0 : _data->w),
                            static_cast<Uint16>(_data == nullptr ? 0 : _data->h)};
    blit(target, nullptr, &destination);
}
