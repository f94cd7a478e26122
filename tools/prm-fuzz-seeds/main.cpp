// prm-fuzz-seeds: writes the seed corpus of the parameter-file fuzz target
// into a directory (made when missing): well-formed files with the program of
// reads that takes them apart, in memory, on disk and scrambled, and a few
// that end in each kind of error. The layout of an input is described in
// tests/fuzz/prm_fuzzer.cpp.
//     prm-fuzz-seeds DIR
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "prm/PrmExample.h"
#include "sys/prm/PrmIoScramble.h"
#include "sys/util/FilePath.h"

namespace {

// Operation codes and name indexes of the fuzz target.
// clang-format off
enum Operation {
    READ_WORD = 0, READ_LIST_WORD = 1, BLOCK_NAME = 2, ALLOWED_BLOCK_NAME = 3, START_BLOCK = 4, END_BLOCK = 5,
    SCALAR = 6, STRING = 7, EXPANDED_STRING = 8, ENUM = 9, BOOLEAN = 10, REAL = 11, STRICTLY_POSITIVE_REAL = 12,
    POSITIVE_REAL = 13, INTEGER = 14, POSITIVE_INTEGER = 15, INDEX = 16, VECTOR_OF_THREE = 17, VECTOR_OF_ONE = 18,
    LIST = 19, LIST_OF_THREE = 20, BARE_REAL = 21, BARE_INTEGER = 22, STORE = 23, RESTORE = 24, NEXT_CHAR = 25,
    DELIMITER = 26, POSITION = 27, CHARACTER = 28, STRING_ROUND_TRIP = 29, REAL_ROUND_TRIP = 30,
    INTEGER_ROUND_TRIP = 31
};
// clang-format on
enum Name { DISPLAY = 0, WIDTH = 1, HEIGHT = 2, FULLSCREEN = 3, GAMMA = 4, PALETTE = 5, LEVELS = 6, NONE = 7 };

unsigned char op(Operation operation, Name name)
{
    return static_cast<unsigned char>(operation | (name << 5));
}

struct Seed {
    std::vector<unsigned char> operations;
    std::string file;
};

std::vector<Seed> seeds()
{
    // clang-format off
    const std::vector<unsigned char> example_reads = {
        op(START_BLOCK, DISPLAY), op(INDEX, WIDTH),   op(POSITIVE_INTEGER, HEIGHT), op(BOOLEAN, FULLSCREEN),
        op(REAL, GAMMA),          op(STRING, PALETTE), op(END_BLOCK, DISPLAY),      op(LIST_OF_THREE, LEVELS)};
    // clang-format on
    const std::vector<unsigned char> words = {op(READ_WORD, NONE), op(READ_WORD, NONE), op(READ_WORD, NONE)};
    return {
        {example_reads, example_file()},
        {{op(BLOCK_NAME, NONE), op(STORE, NONE), op(SCALAR, WIDTH), op(RESTORE, NONE), op(INTEGER_ROUND_TRIP, WIDTH),
          op(REAL_ROUND_TRIP, HEIGHT), op(BOOLEAN, FULLSCREEN), op(STRICTLY_POSITIVE_REAL, GAMMA),
          op(STRING_ROUND_TRIP, PALETTE), op(END_BLOCK, NONE), op(LIST, LEVELS)},
         example_file()},
        {{op(ALLOWED_BLOCK_NAME, NONE), op(ENUM, NONE), op(BLOCK_NAME, NONE), op(VECTOR_OF_THREE, NONE),
          op(START_BLOCK, LEVELS), op(BLOCK_NAME, NONE), op(VECTOR_OF_ONE, NONE), op(END_BLOCK, NONE),
          op(BLOCK_NAME, NONE), op(LIST, NONE), op(EXPANDED_STRING, WIDTH)},
         "( Width HIGH )\n( v a ? \"c  d\" )\n( levels\n  ( x 1 )\n)\n( ? )\n( width $HOME/x )\n"},
        {{op(POSITIVE_REAL, GAMMA), op(BARE_REAL, NONE), op(BARE_INTEGER, NONE), op(NEXT_CHAR, NONE),
          op(DELIMITER, NONE), op(POSITION, WIDTH), op(CHARACTER, NONE)},
         "( gamma 2E-2 )\n.5 -7 ( x\n"},
        {words, "abc! comment\ndef \"two  blanks\" a\"(b)\"\r\n\"a!c\nb\"\n"},
        {words, std::string(256, 'w') + " " + std::string(257, 'x') + "\n"},
        {{op(READ_LIST_WORD, NONE), op(READ_WORD, WIDTH), op(START_BLOCK, WIDTH)}, ") a\xc5 b\x7f\x01\xff c\n"},
        {{op(INTEGER, WIDTH), op(INDEX, HEIGHT), op(BOOLEAN, FULLSCREEN)}, "( width 12abc )\n( height 0 )\n"},
        {{op(SCALAR, WIDTH)}, "( width 10)\n"},
        {{op(START_BLOCK, DISPLAY), op(END_BLOCK, NONE)}, "( display\n  ( width 1 )\n)"},
        {{}, ""},
    };
}

// Inputs that once made the fuzz target fail, kept so that every build replays
// them. Each is an input in the target's layout.
const std::string REGRESSIONS[] = {
    // read_enum of a word that is not allowed: building the list of allowed
    // words read one entry past the caller's array of three.
    std::string("\001\013\343\351\342\361\304\342\362\345\342\363(( Width HIGlevelH )\n( v a ? \"c  d\" )\n"
                "( levels\n  ( x 1 )\n)\n( ? )\n, wids\n  ( x 1 )\n)\n( ?\023\023\023\023\023\023\023\023\023"
                "\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023\023"
                "\023\023\023\023\023\023 )\n( width $HOMEth $HOME.x )\n",
                166),
};

std::vector<unsigned char> input(bool from_file, const Seed& seed, const std::string& file)
{
    std::vector<unsigned char> bytes;
    bytes.push_back(from_file ? 1 : 0);
    bytes.push_back(static_cast<unsigned char>(seed.operations.size()));
    bytes.insert(bytes.end(), seed.operations.begin(), seed.operations.end());
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

bool write_seed(const std::string& directory, int& number, const std::vector<unsigned char>& bytes)
{
    const std::string path = directory + "/seed-" + std::to_string(number++);
    const int size = static_cast<int>(bytes.size());
    if (FilePath(path.c_str()).write_contents(size, reinterpret_cast<const char*>(bytes.data())) == size)
        return true;
    std::fprintf(stderr, "prm-fuzz-seeds: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: prm-fuzz-seeds DIR\n");
        return 1;
    }
    const std::string directory = argv[1];
    if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "prm-fuzz-seeds: cannot make %s\n", directory.c_str());
        return 1;
    }
    int number = 0;
    for (const std::string& regression : REGRESSIONS) {
        if (!write_seed(directory, number, std::vector<unsigned char>(regression.begin(), regression.end())))
            return 1;
    }
    for (const Seed& seed : seeds()) {
        MyVector<unsigned char> plain(seed.file.begin(), seed.file.end());
        MyVector<unsigned char> secret;
        const bool scramblable = prm_scramble(plain, secret) < 0;
        if (!write_seed(directory, number, input(false, seed, seed.file))
            || !write_seed(directory, number, input(true, seed, seed.file))
            || (scramblable
                && !write_seed(directory, number, input(true, seed, std::string(secret.begin(), secret.end())))))
            return 1;
    }
    return 0;
}
