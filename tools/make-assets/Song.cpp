// The music's place in the data set.
#include "Song.h"

#include "Output.h"
#include "SongModule.h"

void writeSong(const Output& output)
{
    output.makeDirectory("music");
    writeSongFile(output.path("music"));
}
