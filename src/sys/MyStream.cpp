/*
 * Defines the stream base's destructor out of line, with default behaviour.
 */
#include "sys/MyStream.h"

MyStream::~MyStream() = default;
