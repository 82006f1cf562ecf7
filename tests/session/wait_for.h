// Waiting for a condition, never for a fixed time: the condition is looked
// at every few milliseconds until it holds or the limit (generous, for a
// busy machine) has passed.
#pragma once

#include <chrono>
#include <thread>

namespace quorvane::session {

inline constexpr std::chrono::seconds DefaultLimit{60};

template <typename Condition>
bool WaitFor(Condition&& condition, std::chrono::milliseconds limit = DefaultLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace quorvane::session
