// format-text-seeds DIR: writes the seed corpus of the format_text fuzz
// target into DIR (made when missing), one text per file: every form that
// the properties write, the forms people type (K and M counts, an empty byte
// order) and near misses of each part.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "sys/streams/StreamProperties.h"

namespace {

// Shifting visits the type constants as single bits from I1 up to R4, and each type gives 3 x 3 x
// 3 = 27 texts.
std::vector<std::string> written_forms()
{
    std::vector<std::string> texts;
    for (int type = StreamProperties::I1; type <= StreamProperties::R4; type <<= 1) {
        for (int order = 1; order <= 3; ++order) {
            for (int block : {1, 4, 2048}) {
                for (int skip : {0, 8, 1048576}) {
                    StreamProperties properties;
                    properties.set_properties(type, order, block, skip);
                    // The text is copied into a std::string, so it outlives the properties object
                    // of this round.
                    texts.push_back(properties.format_text().c_str());
                }
            }
        }
    }
    return texts;
}

const char* const kTypedForms[] = {
    "I2_LE_4", "U2_BE_2K",     "I4_BE_skip_1M", "I1_1k", "U1_LE_3m", "I2_",
    "I2__4",   "I2_4_skip_8K", "U4_2047M",      "I1_ 4", "I1_+4",
};

// Several entries sit at integer limits: with M as 1048576, 2048M is 2^31, one more than a 32-bit
// int holds, while 2047M above still fits; 4096M is 2^32, which wraps to 0 in 32 bits.
const char* const kNearMisses[] = {
    "",
    "_",
    "i2",
    "I2_be",
    "I2_XX",
    "I2_skip",
    "I2_4x",
    "I2_BE_x",
    "I2_BE_4_5",
    "I2_4_BE",
    "I2_BE_LE",
    "I2_BE_skip",
    "I2_2048M",
    "I2_99999999999",
    "I2_BE_4KK",
    "I2_BE_skip_x",
    "I2_BE_skip_",
    "I2_BE_4_skip_8_9",
    "I2_skip_4096M",
    "I2_BE_0",
    "I2_-3",
    "I2_-3K",
    "I2_skip_-1",
    "R4_LE_-2147483648",
    "R4_skip_skip_1",
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: format-text-seeds DIR\n");
        return 2;
    }
    const std::string directory = argv[1];
    // An existing directory is accepted, so the tool can run again on the same DIR. Only the last
    // path component is created; its parent must exist.
    if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(directory.c_str());
        return 1;
    }
    std::vector<std::string> texts = written_forms();
    texts.insert(texts.end(), std::begin(kTypedForms), std::end(kTypedForms));
    // The groups are appended in a fixed order, and a text's position becomes its file number.
    texts.insert(texts.end(), std::begin(kNearMisses), std::end(kNearMisses));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string path = directory + "/seed-" + std::to_string(i);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The empty text passes, since writing 0 bytes returns 0, and becomes an empty file.
        // fclose is checked too, because buffered bytes may fail to reach the disk only then.
        if (file == nullptr || std::fwrite(texts[i].data(), 1, texts[i].size(), file) != texts[i].size()
            || std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    std::printf("format-text-seeds: %zu seeds in %s\n", texts.size(), directory.c_str());
    return 0;
}
