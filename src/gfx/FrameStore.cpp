// FrameStore: what every kind of store shares. Runs on the drawing thread.
#include "gfx/FrameStore.h"

FrameStore::~FrameStore() = default;

void FrameStore::release(int) {}
