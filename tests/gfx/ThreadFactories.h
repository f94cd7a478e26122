// Thread factories for tests of code that starts threads through a
// ThreadFactory: one that starts a given number of threads and then throws as
// std::thread does when the system refuses one.
#ifndef QB_TESTS_GFX_THREADFACTORIES_H
#define QB_TESTS_GFX_THREADFACTORIES_H

#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>

#include "gfx/FrameDecoding.h"

struct FailingFactory {
    size_t allowed;
    size_t started = 0;
    ThreadFactory factory()
    {
        return [this](std::function<void()> work) {
            if (started == allowed)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            return std::thread(std::move(work));
        };
    }
};

#endif
