// The data generator's file output.
#include "Output.h"

#include "Canvas.h"
#include "gfx/PngWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

// Turns names relative to one data directory into files on disk. Both writers create the parent
// directory first, then write to the path under the stored root. Directory failures are collected
// in an error_code and rethrown as std::runtime_error naming the target.
Output::Output(const std::string& directory) : _directory(directory) {}

std::string Output::path(const std::string& relative) const
{
    return _directory + "/" + relative;
}

void Output::writePng(const std::string& relative, const Canvas& canvas) const
{
    const std::filesystem::path target(path(relative));
    makeDirectory(std::filesystem::path(relative).parent_path().string());
    const std::vector<uint8_t> rgb = canvas.rgb8();
    PngWriter().writeRgb(canvas.width(), canvas.height(), rgb.data(), MyString(target.string().c_str()));
}

void Output::writeText(const std::string& relative, const std::string& text) const
{
    makeDirectory(std::filesystem::path(relative).parent_path().string());
    const std::string target = path(relative);
    std::ofstream file(target, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing before the test flushes the buffered text, so a late write error is caught here
    // along with a failed open.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write \"" + target + "\"");
    }
}

void Output::makeDirectory(const std::string& relative) const
{
    const std::filesystem::path target(path(relative));
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error) {
        throw std::runtime_error("cannot create \"" + target.string() + "\": " + error.message());
    }
}

void Output::freshDirectory(const std::string& relative) const
{
    makeDirectory(relative);
    const std::filesystem::path target(path(relative));
    std::error_code error;
    // Entries are listed first and removed afterwards, so the directory does not change under the
    // iterator.
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(target, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    for (const std::filesystem::path& entry : entries) {
        if (!error) {
            // Removes subdirectories with their contents; the first error stops further removals
            // and is reported below.
            std::filesystem::remove_all(entry, error);
        }
    }
    if (error) {
        throw std::runtime_error("cannot empty \"" + target.string() + "\": " + error.message());
    }
}

std::string Output::frameName(int k)
{
    char name[32];
    // Zero padding keeps name order equal to play order for k from 0 to 99: 7 becomes
    // frame-07.png.
    std::snprintf(name, sizeof name, "frame-%02d.png", k);
    return name;
}
