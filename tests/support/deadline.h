// deadline.h - waiting with timeouts in the test helpers.
#ifndef TEST_DEADLINE_H
#define TEST_DEADLINE_H

#include <chrono>
#include <thread>

namespace test {

using Clock = std::chrono::steady_clock;

inline Clock::time_point Deadline(double seconds)
{
    return Clock::now() + std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
}

inline void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace test

#endif
