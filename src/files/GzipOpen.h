// GzipOpen: opening a gzip file by a UTF-8 path, the one call of zlib whose
// form differs between the platforms (zlib's gzopen takes the system's
// narrow characters, which on Windows are not UTF-8). CMake builds
// GzipOpenPosix.cpp or GzipOpenWindows.cpp. Any thread.
#ifndef QB_FILES_GZIPOPEN_H
#define QB_FILES_GZIPOPEN_H

#include <zlib.h>

// gzopen of the path with the mode; null when it cannot be opened.
gzFile open_gzip_file(const char* path, const char* mode);

#endif
