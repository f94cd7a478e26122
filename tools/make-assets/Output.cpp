// The data generator's file output.
#include "Output.h"

#include "Canvas.h"
#include "gfx/PngWriter.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

Output::Output(const std::string& directory) : _directory(directory) {}

std::string Output::path(const std::string& relative) const { return _directory + "/" + relative; }

void Output::writePng(const std::string& relative, const Canvas& canvas) const
{
    const std::filesystem::path target(path(relative));
    std::error_code error;
    // The error_code overload does not throw for file system errors, so the message below can name
    // the directory; one that already exists is no error.
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        throw std::runtime_error("cannot create \"" + target.parent_path().string() + "\": " + error.message());
    }
    const std::vector<uint8_t> rgb = canvas.rgb8();
    PngWriter().writeRgb(canvas.width(), canvas.height(), rgb.data(), MyString(target.string().c_str()));
}

// Empties the directory but keeps it, creating it when missing, so frames of an earlier, longer
// animation cannot remain among the new ones.
void Output::freshDirectory(const std::string& relative) const
{
    const std::filesystem::path target(path(relative));
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (!error) {
        for (const auto& entry : std::filesystem::directory_iterator(target, error)) {
            std::filesystem::remove_all(entry.path(), error);
            // Stop at once: the next successful remove_all would clear the error and hide this
            // failure.
            if (error) {
                break;
            }
        }
    }
    if (error) {
        throw std::runtime_error("cannot empty \"" + target.string() + "\": " + error.message());
    }
}

// Two digits keep names in play order up to 99: 7 gives "frame-07.png", but 100 gives
// "frame-100.png".
std::string Output::frameName(int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%02d.png", k);
    return name;
}
