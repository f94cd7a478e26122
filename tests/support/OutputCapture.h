// OutputCapture: collects what is written to the standard output or standard
// error stream (by stdio, iostreams or plain writes to the descriptor) while
// the object captures, for checking "** Error: ", "** Warning: " and trace
// lines by their exact text.
//
// The descriptor is pointed at an unlinked temporary file, not a pipe, so a
// writer never blocks however much it writes. Capturing redirects the stream
// for every thread of the process.
#ifndef QB_TESTS_OUTPUTCAPTURE_H
#define QB_TESTS_OUTPUTCAPTURE_H

#include <cstdio>
#include <string>

class OutputCapture {
public:
    // stream is stdout or stderr; capturing starts at once.
    explicit OutputCapture(FILE* stream);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Ends the capture (if it still runs) and returns everything written.
    std::string text();

private:
    void restore();

    FILE* m_stream;
    int m_descriptor;
    int m_saved;
    FILE* m_file;
    std::string m_text;
};

#endif
