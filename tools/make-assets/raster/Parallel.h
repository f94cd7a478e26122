// Runs independent pieces of the data generator's work on several threads.
// Each piece writes only its own result, so the output is the same whatever
// the number of threads or their timing.
#ifndef QB_MAKE_ASSETS_PARALLEL_H
#define QB_MAKE_ASSETS_PARALLEL_H

#include "Canvas.h"

#include <functional>
#include <vector>

// Calls work(i) for every i in [0, count), spread over a few threads; returns
// when all calls have. The first exception thrown by a call is rethrown here
// after the others have finished.
void parallelFor(int count, const std::function<void(int)>& work);

// The frames frame(0) .. frame(count - 1), made in parallel.
std::vector<Canvas> parallelFrames(int count, const std::function<Canvas(int)>& frame);

#endif
