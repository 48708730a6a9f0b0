#pragma once

#include "host/log/status.h"
#include "host/thread/wait.h"
#include "host/time/time.h"

#include <atomic>
#include <cstdint>

#include <pthread.h>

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
    void Interrupt(); // only asks

    bool IsStopped() const; // Run has returned, or never began

    static bool IsInterrupted(); // whether the calling thread was asked to stop

    // Lets a command that is waiting for some thread's result sleep instead of polling: take the
    // count, look for the result, then wait for the count to move on (or for the time-out).
    static uint64_t EndedCount();
    static void WaitForEnd(uint64_t endedCount, Time::Span timeout);

protected:
    virtual ReturnT Run() = 0;

private:
    static void* Main_(void* thread);

    char const* name_;
    Interruption interruption_;
    pthread_t handle_{};
    bool joinable_ = false; // only for the owner, who does not start and stop it at the same time
    std::atomic<bool> running_ = false;
};

// A thread that runs a member function of its owner.
template <class Owner>
class Worker final : public Thread {
public:
    using Method = void (Owner::*)();

    Worker(char const* name, Owner& owner, Method method)
        : Thread(name), owner_(owner), method_(method)
    {}

    ~Worker() override { Stop(); }

private:
    ReturnT Run() override
    {
        (owner_.*method_)();
        return {};
    }

    Owner& owner_;
    Method method_;
};
