// Runs a fuzz target over every file of the directories (or the files) named
// on the command line, so that every build replays the seed corpus and the
// inputs that once failed. Exits 0 when every input ran to its end.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int replay_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int failures = 0;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat status;
        if (stat(argv[i], &status) != 0) {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
        if (!S_ISDIR(status.st_mode)) {
            failures += replay_file(argv[i]);
            ++inputs;
            continue;
        }
        DIR* directory = opendir(argv[i]);
        if (directory == nullptr)
            return 1;
        while (dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            failures += replay_file(std::string(argv[i]) + "/" + name);
            ++inputs;
        }
        closedir(directory);
    }
    std::printf("replay: %d inputs\n", inputs);
    return failures == 0 && inputs > 0 ? 0 : 1;
}
