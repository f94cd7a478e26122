// ModWriter: the loader's counterpart. Runs on the caller's thread.
#include "audio/ModWriter.h"

#include <cstring>

#include "files/File.h"

namespace {

// The signature of a 31-sample, four-channel module; the loader reads it and
// ignores its value.
constexpr std::uint32_t SIGNATURE_MK = 0x4D2E4B2E;  // "M.K."
// The byte after the song length: read and ignored by the loader; 127 is what
// trackers of the format write.
constexpr std::uint8_t RESTART_BYTE = 127;

void writeText(File& file, const char* text, int size)
{
    // The field need not end with a NUL: a name of the full width fills it.
    char field[32] = {};
    const size_t length = strnlen(text, static_cast<size_t>(size));
    std::memcpy(field, text, length);
    file.write(field, size);
}

std::uint16_t words(std::uint32_t bytes)
{
    return static_cast<std::uint16_t>(bytes / 2);
}

}  // namespace

int highestPattern(const ModInfo& module)
{
    int highest = 0;
    for (int i = 0; i < NUM_PATTERNS; ++i) {
        if (module.patternOrders[i] > highest)
            highest = module.patternOrders[i];
    }
    return highest;
}

bool ModWriter::write(const ModInfo& module, File& file)
{
    writeText(file, module.songName, 20);
    for (const SampleInfo& sample : module.samples) {
        writeText(file, sample.name, 22);
        file.writeWordBE(words(sample.len));
        file.writeByte(sample.finetune);
        file.writeByte(sample.volume);
        file.writeWordBE(words(sample.repeatPos));
        file.writeWordBE(words(sample.repeatLen));
    }
    file.writeByte(module.numPatterns);
    file.writeByte(RESTART_BYTE);
    file.write(module.patternOrders, NUM_PATTERNS);
    file.writeLongBE(SIGNATURE_MK);

    const std::int32_t patternBytes = (highestPattern(module) + 1) * PATTERN_BYTES;
    if (module.patternsTable != nullptr) {
        file.write(module.patternsTable, patternBytes);
    } else {
        static const std::uint8_t emptyPattern[PATTERN_BYTES] = {};
        for (std::int32_t done = 0; done < patternBytes; done += PATTERN_BYTES)
            file.write(emptyPattern, PATTERN_BYTES);
    }
    for (const SampleInfo& sample : module.samples) {
        // The loader reads as many bytes as the header's words give.
        const std::int32_t length = words(sample.len) * 2;
        if (sample.data != nullptr) {
            file.write(sample.data, length);
        } else {
            for (std::int32_t i = 0; i < length; ++i)
                file.writeByte(0);
        }
    }
    return !file.failed();
}

bool ModWriter::save(const ModInfo& module, const char* name, const char* directory)
{
    File file(false);
    if (!file.open(name, directory, "wb"))
        return false;
    const bool written = write(module, file);
    file.close();
    return written && !file.failed();
}

void ModWriter::encodeNote(const ModNote& note, std::uint8_t* bytes)
{
    bytes[0] = static_cast<std::uint8_t>((note.sample & 0xF0) | ((note.period >> 8) & 0x0F));
    bytes[1] = static_cast<std::uint8_t>(note.period & 0xFF);
    bytes[2] = static_cast<std::uint8_t>(((note.sample & 0x0F) << 4) | (note.effect & 0x0F));
    bytes[3] = note.param;
}

void ModWriter::putNote(std::uint8_t* patternsTable, int pattern, int row, int track, const ModNote& note)
{
    encodeNote(note, patternsTable + pattern * PATTERN_BYTES + row * ROW_BYTES + track * NOTE_BYTES);
}
