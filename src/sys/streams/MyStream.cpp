// MyStream: the front ends' common destructor. Thread-neutral.
#include "sys/MyStream.h"

MyStream::~MyStream() = default;
