// FrameChanges: encoding the runs of changed pixel words and copying them
// back. Runs on the thread that builds the loop, then on the drawing thread.
#include "gfx/FrameChanges.h"

#include <cstring>

#include "sys/core/Assertion.h"

namespace {

// Unchanged words between two changed runs that are copied along rather than
// starting a new run: a run's two header words cost as much.
constexpr int BRIDGE = 2;

const Uint32* row(const SDL_Surface* surface, int y)
{
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
}

}  // namespace

// Equal pitch and masks let a word offset and a raw pixel word taken from one surface mean the
// same pixel and colour in the other, which apply relies on when it copies without conversion.
bool FrameChanges::fits(const SDL_Surface* first, const SDL_Surface* frame)
{
    const SDL_PixelFormat& a = *first->format;
    const SDL_PixelFormat& b = *frame->format;
    return a.BytesPerPixel == 4 && b.BytesPerPixel == 4 && first->w == frame->w && first->h == frame->h
           && first->pitch == frame->pitch && a.Rmask == b.Rmask && a.Gmask == b.Gmask && a.Bmask == b.Bmask
           && a.Amask == b.Amask && first->flags == frame->flags;
}

// Slot 0 of both vectors exists from the start, so index k always means frame k; finish fills the
// change for slot 0 once the last fitting frame is known.
FrameChanges::FrameChanges(SurfacePtr first)
    : _working(std::move(first)), _finished(false), _changes(1), _whole(1), _shown(0)
{
}

void FrameChanges::append(SurfacePtr frame)
{
    QB_ASSERT(!_finished);
    if (!fits(_working.get(), frame.get())) {
        // The empty change keeps the indices aligned and leaves the working surface on the last
        // fitting frame while playback passes this one.
        _changes.emplace_back();
        _whole.push_back(std::move(frame));
        return;
    }
    _changes.push_back(changes(_previous != nullptr ? _previous.get() : _working.get(), frame.get()));
    _whole.emplace_back();
    _previous = std::move(frame);
}

void FrameChanges::finish()
{
    // With no other fitting frame the working surface never changes, so the wrap's change stays
    // empty.
    if (_previous != nullptr)
        _changes[0] = changes(_previous.get(), _working.get());
    _previous.reset();
    _finished = true;
}

int FrameChanges::count() const
{
    return static_cast<int>(_changes.size());
}

SDL_Surface* FrameChanges::frame(int index)
{
    const int n = count();
    QB_ASSERT(_finished);
    QB_ASSERT(index >= 0 && index < n);
    // Each change is valid only on top of the one before, so every step in between is applied.
    // With 5 frames, going from 3 to 1 applies 4, 0 and 1; asking for the same index again copies
    // nothing.
    while (_shown != index) {
        _shown = (_shown + 1) % n;
        apply(_changes[static_cast<size_t>(_shown)]);
    }
    const SurfacePtr& whole = _whole[static_cast<size_t>(index)];
    return whole != nullptr ? whole.get() : _working.get();
}

std::vector<Uint32> FrameChanges::changes(const SDL_Surface* previous, const SDL_Surface* frame)
{
    std::vector<Uint32> runs;
    const int stride = frame->pitch / 4;
    for (int y = 0; y < frame->h; ++y) {
        const Uint32* before = row(previous, y);
        const Uint32* after = row(frame, y);
        int x = 0;
        while (x < frame->w) {
            if (before[x] == after[x]) {
                ++x;
                continue;
            }
            // A run ends where more than BRIDGE words in a row are unchanged.
            int end = x + 1;
            // If words 5 and 8 differ, the two equal words between them are bridged into one run
            // of length 4. If 5 and 9 differ, the third equal word, at 8, sets end back to 6 and
            // the run has length 1.
            for (int same = 0; end < frame->w; ++end) {
                same = before[end] == after[end] ? same + 1 : 0;
                if (same > BRIDGE) {
                    end -= BRIDGE;
                    break;
                }
            }
            // A run that reaches the row's end may still carry one or two unchanged words. The
            // loop stops at x at the latest, as that word differs.
            while (before[end - 1] == after[end - 1])
                --end;
            runs.push_back(static_cast<Uint32>(y * stride + x));
            runs.push_back(static_cast<Uint32>(end - x));
            runs.insert(runs.end(), after + x, after + end);
            x = end;
        }
    }
    runs.shrink_to_fit();
    return runs;
}

void FrameChanges::apply(const std::vector<Uint32>& runs)
{
    Uint32* pixels = static_cast<Uint32*>(_working->pixels);
    for (size_t i = 0; i < runs.size();) {
        const Uint32 offset = runs[i];
        const Uint32 length = runs[i + 1];
        std::memcpy(pixels + offset, &runs[i + 2], length * sizeof(Uint32));
        // Skips the two header words and the run's own words to reach the next header.
        i += 2 + length;
    }
}
