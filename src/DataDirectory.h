// DataDirectory: finds the data set before anything loads. A directory holds
// the data set only when it holds the marker file the generator writes into
// every data set, naming it and its format; a folder that merely has an
// "images" directory of its own (another program's) does not count. The
// working directory comes first; when it does not hold the data set, the
// program changes to the first directory that does: the "data" folder beside
// the executable (a build tree), then "../share/quillbright" from the
// executable (an installed copy, wherever its prefix lies), then
// "../share/games/quillbright" (the Debian package: /usr/games and
// /usr/share/games/quillbright). When none holds it, a warning names every
// place looked in, in order; the program stays where it is and the loaders
// report what is missing.
//
// Runs on the main thread at start-up, before any other thread exists (the
// working directory is process-wide); no locking.
#ifndef QB_DATADIRECTORY_H
#define QB_DATADIRECTORY_H

#include "sys/core/Abortable.h"
#include "sys/util/MyVector.h"

class DataDirectory : public Abortable {
public:
    // The marker's file name and its first line. A data set of another
    // format reads otherwise and is passed over with a warning.
    static constexpr const char* MARKER = "quillbright-data";
    static constexpr const char* MARKER_TEXT = "Quillbright data set, format 1";

    DataDirectory();
    const MyString& class_name() const override;

    // Changes to the data set's directory as found from the running
    // executable (as the system names its file, links and PATH lookups
    // resolved).
    void changeToDataSet();
    // The same for an executable at the given path. Returns the directory now
    // current, or an empty text when no candidate holds the data set. Traces
    // one line naming the directory chosen, or warns in one line naming the
    // places looked in when none holds it.
    MyString changeToDataSet(const MyString& executable);

    // The places looked in after the working directory, in order.
    static MyVector<MyString> candidates(const MyString& executable);

private:
    // True when the directory holds this format's marker; warns about a
    // marker of another format.
    bool holdsDataSet(const MyString& directory);
};

#endif
