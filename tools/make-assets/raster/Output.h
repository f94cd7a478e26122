// Where the data generator writes: files under one data directory, written as
// RGB PNG files, animation directories emptied before their frames are written
// so that no frame of an earlier run stays behind. The object never changes
// after construction: frames of one animation are written from several threads
// at once, each to its own file.
#ifndef QB_MAKE_ASSETS_OUTPUT_H
#define QB_MAKE_ASSETS_OUTPUT_H

#include <string>

class Canvas;

class Output {
public:
    explicit Output(const std::string& directory);

    const std::string& directory() const { return _directory; }
    // The full path of a file given relative to the data directory.
    std::string path(const std::string& relative) const;
    // Writes the canvas as an 8-bit RGB PNG file (no alpha channel), creating
    // the directories on the way; throws std::runtime_error on failure.
    void writePng(const std::string& relative, const Canvas& canvas) const;
    // Writes the text as the file, creating the directories on the way;
    // throws std::runtime_error on failure.
    void writeText(const std::string& relative, const std::string& text) const;
    // Creates the directory and its parents unless they exist; throws
    // std::runtime_error on failure.
    void makeDirectory(const std::string& relative) const;
    // Creates the directory, or removes every file in it.
    void freshDirectory(const std::string& relative) const;

    // The file name of frame k of an animation; sorting the names gives the play order.
    static std::string frameName(int k);

private:
    std::string _directory;
};

#endif
