// ModLoader: the fixed part of the layout is read at its offsets, then the
// pattern block and the sample bytes follow in order. Caller's thread.
#include "audio/ModLoader.h"

#include <cstring>
#include <new>

namespace {

const char* const CONDITION_REPEAT = "si->len == 0 || si->repeatPos + si->repeatLen <= si->len";
const char* const CONDITION_SONG_LENGTH = "_modInfo.numPatterns < NUM_PATTERNS";
const char* const CONDITION_PATTERNS = "_modInfo.patternsTable";

constexpr int SONG_NAME_BYTES = 20;
constexpr int SAMPLE_NAME_BYTES = 22;

// The fields of the fixed part one after another, big-endian; the caller has
// made sure that the whole fixed part is there.
struct FieldReader {
    const std::uint8_t* at;

    void copy(void* target, int count)
    {
        std::memcpy(target, at, static_cast<std::size_t>(count));
        at += count;
    }
    std::uint8_t byte() { return *at++; }
    std::uint16_t wordBE()
    {
        const std::uint16_t value = static_cast<std::uint16_t>(at[0] << 8 | at[1]);
        at += 2;
        return value;
    }
};

// Copies count bytes from offset on into a zeroed target: what lies past the
// end of the bytes stays 0, silence and empty notes, as if the file went on
// that way.
void copyFrom(const std::uint8_t* bytes, std::size_t size, std::size_t offset, void* target, std::size_t count)
{
    if (offset >= size)
        return;
    std::memcpy(target, bytes + offset, count < size - offset ? count : size - offset);
}

ModLoad refused(ModInfo& module, ModProblem problem, std::size_t missing = 0)
{
    std::memset(&module, 0, sizeof module);
    return ModLoad{problem, missing};
}

}  // namespace

const char* ModLoad::condition() const
{
    switch (problem) {
    case ModProblem::BrokenRepeat: return CONDITION_REPEAT;
    case ModProblem::SongLength: return CONDITION_SONG_LENGTH;
    case ModProblem::NoMemory: return CONDITION_PATTERNS;
    default: return nullptr;
    }
}

ModLoad ModLoader::parse(const std::uint8_t* bytes, std::size_t size, ModInfo& module, const Abortable& tracer)
{
    if (size < static_cast<std::size_t>(PATTERN_DATA_OFFSET))
        return refused(module, ModProblem::ShortHeader, PATTERN_DATA_OFFSET - size);
    std::memset(&module, 0, sizeof module);
    FieldReader read{bytes};
    read.copy(module.songName, SONG_NAME_BYTES);
    if (tracer.debug_level() > 0)
        tracer.trace("songName = '%s'", module.songName);

    for (int i = 0; i < NUM_SAMPLES; ++i) {
        SampleInfo* si = &module.samples[i];
        read.copy(si->name, SAMPLE_NAME_BYTES);
        si->len = read.wordBE() * 2u;
        si->finetune = read.byte();
        si->volume = read.byte();
        si->repeatPos = read.wordBE() * 2u;
        si->repeatLen = read.wordBE() * 2u;
        if (tracer.debug_level() > 0)
            tracer.trace("sample=%d name='%s' len=%d vol=%d", MyString(i), si->name, MyString(int(si->len)),
                         MyString(int(si->volume)));
        if (!(si->len == 0 || si->repeatPos + si->repeatLen <= si->len))
            return refused(module, ModProblem::BrokenRepeat);
    }
    module.numPatterns = read.byte();
    if (!(module.numPatterns < NUM_PATTERNS))
        return refused(module, ModProblem::SongLength);
    read.byte();  // not used
    read.copy(module.patternOrders, NUM_PATTERNS);
    // The signature follows; its value is never compared.

    const int patterns = highestPattern(module) + 1;
    if (tracer.debug_level() > 0)
        tracer.trace("numPatterns=%d", MyString(patterns));
    const std::size_t patternBytes = static_cast<std::size_t>(patterns) * PATTERN_BYTES;
    module.patternsTable = new (std::nothrow) std::uint8_t[patternBytes]();
    if (module.patternsTable == nullptr)
        return refused(module, ModProblem::NoMemory);
    std::size_t offset = PATTERN_DATA_OFFSET;
    copyFrom(bytes, size, offset, module.patternsTable, patternBytes);
    offset += patternBytes;
    for (SampleInfo& si : module.samples) {
        if (si.len == 0)
            continue;
        si.data = new (std::nothrow) std::int8_t[si.len]();
        if (si.data != nullptr)
            copyFrom(bytes, size, offset, si.data, si.len);
        offset += si.len;
    }
    return ModLoad{ModProblem::None, offset > size ? offset - size : 0};
}

void ModLoader::release(ModInfo& module)
{
    delete[] module.patternsTable;
    for (SampleInfo& si : module.samples)
        delete[] si.data;
    std::memset(&module, 0, sizeof module);
}
