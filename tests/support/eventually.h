#pragma once

#include <chrono>
#include <thread>

// Waits in real time for what another thread or process brings about. The limit is there only to
// make a broken test fail instead of hang.
template <class Predicate>
[[nodiscard]] bool Eventually(Predicate holds)
{
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}
