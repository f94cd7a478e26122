// PngWriter: the libpng calls and the removal of a partly written file.
// Runs on the calling thread; no locking.
#include "gfx/PngWriter.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "sys/core/Assertion.h"
#include "sys/core/SystemCalls.h"
#include "sys/core/TracedCall.h"

namespace {

// libpng's own messages would go to stderr beside ours; the caller reports.
void quiet_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void quiet_warning(png_structp, png_const_charp) {}

// libpng reports failures by longjmp, so this part holds no object with a
// destructor: everything it needs is made by the caller.
bool write_png_file(const char* path, int width, int height, const unsigned char* rgb)
{
    FILE* file = open_file(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // Fixed settings: the bytes depend on the pixels only.
    png_set_compression_level(png, 6);
    // One IDAT chunk for the whole picture (the buffer holds the largest
    // compressed stream of the image): readers can inflate it in place.
    const size_t bound = (static_cast<size_t>(width) * 3 + 1) * static_cast<size_t>(height);
    png_set_compression_buffer_size(png,
                                    bound + bound / 1000 + 64 < 0x7FFFFFFF ? bound + bound / 1000 + 64 : 0x7FFFFFFF);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const size_t row_bytes = static_cast<size_t>(width) * 3;
    for (int row = 0; row < height; ++row)
        png_write_row(png, const_cast<png_bytep>(rgb + row_bytes * static_cast<size_t>(row)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes reach the file only here: a full device shows up now.
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    return std::fclose(file) == 0 && flushed;
}

void remove_if_regular_file(const char* path)
{
    FileStatus status;
    if (file_status(path, status) && status.type == FileType::regular)
        remove_file(path);
}

}  // namespace

PngWriter::PngWriter() : Abortable("") {}

const MyString& PngWriter::class_name() const
{
    static const MyString name("PngWriter");
    return name;
}

void PngWriter::writeRgb(int width, int height, const unsigned char* rgb, const MyString& path)
{
    const TracedCall traced(*this, "writeRgb", __FILE__, __LINE__);
    QB_ASSERT(width > 0 && height > 0);
    QB_ASSERT(rgb != 0);
    if (!write_png_file(path.c_str(), width, height, rgb)) {
        remove_if_regular_file(path.c_str());
        raise_error("cannot write %q", path);
    }
}

void PngWriter::writeSurface(SDL_Surface* surface, const MyString& path)
{
    const TracedCall traced(*this, "writeSurface", __FILE__, __LINE__);
    QB_ASSERT(surface != 0);
    const int width = surface->w;
    const int height = surface->h;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked)
        SDL_LockSurface(surface);
    const int bytes_per_pixel = surface->format->BytesPerPixel;
    size_t out = 0;
    for (int y = 0; y < height; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const Uint8* at = row + x * bytes_per_pixel;
            Uint32 pixel = 0;
            switch (bytes_per_pixel) {
            case 1: pixel = *at; break;
            case 2: pixel = *reinterpret_cast<const Uint16*>(at); break;
            case 3:
                pixel = SDL_BYTEORDER == SDL_LIL_ENDIAN ? Uint32(at[0]) | Uint32(at[1]) << 8 | Uint32(at[2]) << 16
                                                        : Uint32(at[0]) << 16 | Uint32(at[1]) << 8 | Uint32(at[2]);
                break;
            default: pixel = *reinterpret_cast<const Uint32*>(at); break;
            }
            SDL_GetRGB(pixel, surface->format, &rgb[out], &rgb[out + 1], &rgb[out + 2]);
            out += 3;
        }
    }
    if (locked)
        SDL_UnlockSurface(surface);
    writeRgb(width, height, rgb.data(), path);
}
