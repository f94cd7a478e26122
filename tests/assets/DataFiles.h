// Reading the generated data set in tests: PNG headers as written, pictures
// as the program loads them (SDL_image), directory listings in name order.
#ifndef QB_TESTS_ASSETS_DATAFILES_H
#define QB_TESTS_ASSETS_DATAFILES_H

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// The data directory the build generates (build/data).
std::string dataDir();

// The fields of a PNG file's header chunk; valid is false when the file does
// not start with the PNG signature and a header chunk.
struct PngHeader {
    bool valid = false;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 2 is RGB without alpha
};
PngHeader readPngHeader(const std::string& path);

// A picture as 0xRRGGBB words, row by row; empty when it cannot be loaded.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
Picture loadPicture(const std::string& path);

// Mean absolute difference of the channels of two pictures of one size, 0 to 255.
double meanDifference(const Picture& a, const Picture& b);

// The names of the entries of a directory, sorted; empty when it cannot be listed.
std::vector<std::string> sortedNames(const std::string& directory);
// Every regular file below the directory, as paths relative to it, sorted.
std::vector<std::string> filesBelow(const std::string& directory);

}  // namespace assets

#endif
