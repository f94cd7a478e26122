// make-assets: writes the program's data set, the pictures, the music and the
// marker file that names the set and its format, into the directory given as
// its argument, laid out as the program reads it from its working directory.
// The output depends on nothing but this program: no clock, no unseeded
// randomness, so every run writes the same bytes. The main thread writes one
// family of files after another; each family's frames and rows are drawn on a
// few threads (raster/Parallel.h) that end before the next.
//
//   make-assets DIR              the data set
//   make-assets --previews DOCS  the README's pictures of it (docs/)
//   make-assets --icons DIR      the program's icons, as a hicolor theme tree
#include "DataDirectory.h"
#include "art/Art.h"
#include "music/SongModule.h"
#include "raster/Output.h"
#include "sys/core/Abortable.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv)
{
    const bool previews = argc == 3 && std::strcmp(argv[1], "--previews") == 0;
    const bool icons = argc == 3 && std::strcmp(argv[1], "--icons") == 0;
    if (argc != 2 && !previews && !icons) {
        std::fprintf(stderr, "usage: make-assets DIR | make-assets --previews DOCS | make-assets --icons DIR\n");
        return 2;
    }
    try {
        if (previews) {
            writePreviews(Output(argv[2]));
            return 0;
        }
        if (icons) {
            writeIcons(Output(argv[2]));
            return 0;
        }
        const Output output(argv[1]);
        writeArt(output);
        output.makeDirectory("music");
        writeSongFile(output.path("music"));
        // Last, so that a first run that fails on the way leaves no half-written
        // set that the program would take for a data set.
        output.writeText(DataDirectory::MARKER, std::string(DataDirectory::MARKER_TEXT) + "\n");
    } catch (const Abortable::Cause& cause) {
        std::fprintf(stderr, "** Error: %s\n", cause.what());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "** Error: make-assets: %s\n", error.what());
        return 1;
    }
    return 0;
}
