// ModBuilder: the module record laid out through ModWriter, and its bytes.
#include "audio/ModBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "audio/ModInfo.h"

// Turns a song described in code into the bytes of a module file. Tests fill in samples and cells,
// which are kept in memory; bytes() copies them into a ModInfo, has ModWriter save it in a scratch
// directory and reads the file back. writeBytes() then puts such an image, edited or not, where a
// test wants it.
std::string writeBytes(const TempDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    return dir.write_file(name, std::string(bytes.begin(), bytes.end()));
}

ModBuilder::ModBuilder() = default;

ModBuilder::Sample& ModBuilder::sample(int number)
{
    if (number < 1 || number > NUM_SAMPLES)
        throw std::out_of_range("sample number");
    return m_samples[number - 1];
}

ModNote& ModBuilder::cell(int pattern, int row, int track)
{
    if (pattern < 0 || pattern > 255 || row < 0 || row >= ROWS_PER_PATTERN || track < 0 || track >= NUM_TRACKS)
        throw std::out_of_range("cell");
    // Naming a pattern also creates the ones before it, with empty notes: cell(3, 0, 0) on a new
    // builder makes patterns 0 to 3.
    if (static_cast<int>(m_patterns.size()) <= pattern)
        m_patterns.resize(static_cast<size_t>(pattern) + 1,
                          std::vector<ModNote>(ROWS_PER_PATTERN * NUM_TRACKS, ModNote{0, 0, 0, 0}));
    return m_patterns[static_cast<size_t>(pattern)][static_cast<size_t>(row * NUM_TRACKS + track)];
}

std::vector<std::uint8_t> ModBuilder::bytes() const
{
    ModInfo info;
    // Zeroes pad the short names; a name that fills its 20 or 22 bytes gets no terminator.
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.songName, songName.c_str(), std::min<size_t>(songName.size(), 20));
    info.numPatterns = static_cast<std::uint8_t>(songLength);
    std::memcpy(info.patternOrders, orders, sizeof orders);
    // Declared outside the loop because info points into these copies until save() returns.
    std::vector<std::int8_t> sampleBytes[NUM_SAMPLES];
    for (int i = 0; i < NUM_SAMPLES; ++i) {
        const Sample& from = m_samples[i];
        SampleInfo& to = info.samples[i];
        std::memcpy(to.name, from.name.c_str(), std::min<size_t>(from.name.size(), 22));
        to.len = static_cast<std::uint32_t>(from.data.size());
        to.finetune = from.finetune;
        to.volume = from.volume;
        to.repeatPos = from.repeatPos;
        to.repeatLen = from.repeatLen;
        sampleBytes[i] = from.data;
        to.data = sampleBytes[i].empty() ? nullptr : sampleBytes[i].data();
    }
    const int patterns = highestPattern(info) + 1;
    std::vector<std::uint8_t> table(static_cast<size_t>(patterns) * PATTERN_BYTES, 0);
    // Cells beyond the highest pattern are dropped, and patterns without cells stay zero.
    for (int p = 0; p < patterns && p < static_cast<int>(m_patterns.size()); ++p) {
        for (int n = 0; n < ROWS_PER_PATTERN * NUM_TRACKS; ++n)
            ModWriter::putNote(table.data(), p, n / NUM_TRACKS, n % NUM_TRACKS, m_patterns[p][n]);
    }
    info.patternsTable = table.data();

    TempDir scratch;
    if (!ModWriter::save(info, "module.mod", scratch.path().c_str()))
        throw std::runtime_error("cannot write the module");
    const std::string bytes = read_file(scratch.file("module.mod"));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
