#pragma once

#include "host/log/status.h"
#include "host/time/time.h"

#include <cstdint>

// A named thread. A derived class calls Stop in its own destructor, while Run's members still live.
class Thread {
public:
    explicit Thread(char const* name);
    Thread(Thread const&) = delete;
    Thread& operator=(Thread const&) = delete;
    virtual ~Thread();

    [[nodiscard]] bool Start(); // once

    // Asks the thread to stop and waits for its end. On that thread Time::Sleep, Io::Process and
    // cloud calls then return early, as interrupted.
    void Stop();

    bool IsStopped() const; // Run has returned, or never began

    static bool IsInterrupted(); // whether the calling thread was asked to stop

    // Lets a command that is waiting for some thread's result sleep instead of polling: take the
    // count, look for the result, then wait for the count to move on (or for the time-out).
    static uint64_t EndedCount();
    static void WaitForEnd(uint64_t endedCount, Time::Span timeout);

protected:
    virtual ReturnT Run() = 0;

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};
