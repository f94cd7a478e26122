// The intro music's module file: the instruments of SongInstruments and the
// score of SongScore in one module record, written through ModWriter. Runs on
// the generator's main thread after the pictures, and in the song tests; it
// keeps no state between calls. The same bytes on every run.
#ifndef QB_MAKE_ASSETS_SONGMODULE_H
#define QB_MAKE_ASSETS_SONGMODULE_H

#include <string>

// The program's music file name, in its "music" directory.
constexpr const char* SONG_FILE_NAME = "vorkel.mod";

// Writes SONG_FILE_NAME into the directory, which must exist; throws
// std::runtime_error when the file cannot be written.
void writeSongFile(const std::string& directory);

#endif
