// GzipOpen on POSIX: the path is passed as it is. Any thread.
#include "files/GzipOpen.h"

gzFile open_gzip_file(const char* path, const char* mode)
{
    return gzopen(path, mode);
}
