// GzipOpen on Windows: zlib's wide-character open. Any thread.
#include "files/GzipOpen.h"

#include "sys/core/WideText.h"

gzFile open_gzip_file(const char* path, const char* mode)
{
    return gzopen_w(wide_text(path).c_str(), mode);
}
