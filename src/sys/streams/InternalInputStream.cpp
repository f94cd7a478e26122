// InternalInputStream: the shared byte-order conversion of reads.
// Thread-neutral.
#include "sys/streams/InternalInputStream.h"

InternalInputStream::InternalInputStream(const StreamProperties& properties) : StreamProperties(properties) {}

void InternalInputStream::read_converted(void* buffer, int length)
{
    read(buffer, length);
    if (needs_swap())
        swap_bytes(buffer, length);
}
