// The intro music: writes "music/vorkel.mod" into the data set, with the
// instruments of SongInstruments and the score of SongScore. Runs on the data
// generator's only thread; the same bytes on every run.
#ifndef QB_MAKE_ASSETS_SONG_H
#define QB_MAKE_ASSETS_SONG_H

class Output;

// Creates the music directory if needed and writes the module through
// ModWriter; throws std::runtime_error when the file cannot be written.
void writeSong(const Output& output);

#endif
