// MyStream: the front ends' common destructor. Thread-neutral.
#include "sys/streams/MyStream.h"

MyStream::~MyStream() = default;
