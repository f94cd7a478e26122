// FrameDecoding: the frame decoder and its threads. decodeFrameFiles runs on
// the thread that builds a screen and on its helpers; the helpers share only
// an atomic file counter and write disjoint elements of the result.
#include "gfx/FrameDecoding.h"

#ifndef QB_NO_IMAGE_LOADER
#include <SDL_image.h>
#endif
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <exception>

#include "gfx/ImageFrame.h"
#include "gfx/ImageUtil.h"
#include "sys/util/FilePath.h"

namespace {

constexpr unsigned MAX_DECODERS = 16;

// Above the get-ready items' frames (about 140 KB), below a window's (1.35 MB).
constexpr int MAPPED_BYTES = 512 * 1024;

}  // namespace

void prepareFrameDecoding()
{
#ifndef QB_NO_IMAGE_LOADER
    IMG_Init(IMG_INIT_PNG);
#endif
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, MAPPED_BYTES);
#endif
}

std::thread startThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

std::vector<std::thread> startThreads(size_t count, const std::function<void()>& work, const ThreadFactory& factory)
{
    std::vector<std::thread> threads;
    try {
        // Reserved first: growing the vector must not throw with a started
        // thread in hand, which would end the process when it is destroyed.
        threads.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            std::thread thread = factory(work);
            if (thread.joinable())
                threads.push_back(std::move(thread));
        }
    } catch (const std::exception&) {
        // The system refused a thread: those already started do the work.
    }
    return threads;
}

std::list<MyString> frameNames(const MyString& directory)
{
    std::list<MyString> names;
    const FilePath path(directory);
    if (path.is_directory()) {
        path.list(names, true, false, false, false, false);
        names.sort();
    }
    return names;
}

SurfacePtr decodeFrameFile(const MyString& path, bool keyed, Uint32 key, PngScratch& scratch) noexcept
{
    try {
        SurfacePtr surface = ImageFrame::readPicture(path, scratch);
        if (surface != nullptr && keyed)
            surface = copyKeyToAlpha(surface.get(), key);
        return surface;
    } catch (const std::exception&) {
        // The scratch buffers could not grow; the owner's load reports the file.
        return nullptr;
    }
}

std::vector<SurfacePtr> decodeFrameFiles(const std::vector<MyString>& files, bool keyed, Uint32 key,
                                         const ThreadFactory& factory)
{
    std::vector<SurfacePtr> surfaces(files.size());
    std::atomic<size_t> next(0);
    const std::function<void()> decode = [&] {
        PngScratch scratch;
        for (size_t k = next++; k < files.size(); k = next++)
            surfaces[k] = decodeFrameFile(files[k], keyed, key, scratch);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>(std::min(cores, MAX_DECODERS), std::max<size_t>(files.size(), 1)) - 1;
    std::vector<std::thread> decoders = startThreads(helpers, decode, factory);
    decode();
    for (std::thread& decoder : decoders)
        decoder.join();
    return surfaces;
}
