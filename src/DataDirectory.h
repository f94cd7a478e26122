// DataDirectory: finds the data set before anything loads. The working
// directory comes first; when it does not hold the data set, the program
// changes to the first directory that does: the "data" folder beside the
// executable (a build tree), then "../share/quillbright" from the executable
// (an installed copy, wherever its prefix lies). When none holds it, the
// program stays where it is and the loaders report what is missing.
//
// Runs on the main thread at start-up, before any other thread exists (the
// working directory is process-wide); no locking.
#ifndef QB_DATADIRECTORY_H
#define QB_DATADIRECTORY_H

#include "sys/core/Abortable.h"
#include "sys/util/MyVector.h"

class DataDirectory : public Abortable {
public:
    // The file whose presence marks a directory as holding the data set.
    static const char* const MARKER;

    DataDirectory();
    const MyString& class_name() const override;

    // Changes to the data set's directory as found from the running
    // executable (/proc/self/exe, so that links and PATH lookups resolve).
    void changeToDataSet();
    // The same for an executable at the given path. Returns the directory now
    // current, or an empty text when no candidate holds the data set. Traces
    // one line naming the directory chosen.
    MyString changeToDataSet(const MyString& executable);

    // The places looked in after the working directory, in order.
    static MyVector<MyString> candidates(const MyString& executable);
    static bool holdsDataSet(const MyString& directory);
};

#endif
