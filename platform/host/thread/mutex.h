#pragma once

#include "host/time/time.h"

#include <atomic>
#include <climits>
#include <span>

#include <poll.h>
#include <pthread.h>

// A recursive lock. A thread may take it only while every other lock it holds has a lower
// precedence; builds with assertions abort otherwise, so a wrong order shows without a deadlock.
class Mutex {
public:
    // For a lock of the host that may be taken under any other.
    static constexpr unsigned INNERMOST = UINT_MAX;

    explicit Mutex(unsigned precedence);
    Mutex(Mutex const&) = delete;
    Mutex& operator=(Mutex const&) = delete;
    ~Mutex();

private:
    friend class Lock;
    friend class Monitor;
    friend class Unlock;

    bool IsHeld_() const; // by the calling thread
    void Acquire_(unsigned depth) const;
    unsigned Release_() const; // wholly; returns the depth

    unsigned const precedence_;
    mutable pthread_mutex_t native_ = PTHREAD_MUTEX_INITIALIZER;
    mutable unsigned depth_ = 0;           // guarded by native_
    mutable Mutex const* outer_ = nullptr; // guarded by native_: what its holder took before it
    mutable unsigned pins_ = 0;            // guarded by the monitor, see Monitor::CallUnder
};

class [[nodiscard]] Lock {
public:
    explicit Lock(Mutex const& mutex);
    Lock(Lock const&) = delete;
    Lock& operator=(Lock const&) = delete;
    ~Lock();

private:
    Mutex const& mutex_;
};

// Releases a held lock wholly, however often it was taken, until the end of the scope.
class [[nodiscard]] Unlock {
public:
    explicit Unlock(Mutex const& mutex);
    Unlock(Unlock const&) = delete;
    Unlock& operator=(Unlock const&) = delete;
    ~Unlock();

private:
    Mutex const& mutex_;
    unsigned depth_;
};

// A lock that can be waited on.
class Condition : public Mutex {
public:
    using Mutex::Mutex;

    // Waits, with the lock wholly released, until `done` holds (true) or the time is up (false).
    // A wait with a limit waits for an answer from outside, which a thread that is asked to stop
    // no longer needs: it ends then too, as timed out. Time::NEVER waits for a turn, without a
    // limit and whatever the thread is asked, since a turn must not be skipped.
    template <class Predicate>
    bool Wait(Time::Span timeout, Predicate done) const
    {
        bool const mayGiveUp = timeout != Time::NEVER;
        Time::Span const deadline = Time::After(timeout);
        while (!done()) {
            if (!(mayGiveUp ? WaitUnlessStopped_(deadline) : WaitUntil(deadline))) {
                return done();
            }
        }
        return true;
    }

    void Broadcast() const;

    // One round of a wait, which a ready descriptor ends too. False once the deadline has come.
    bool WaitUntil(Time::Span deadline, std::span<pollfd> fds = {}) const;

private:
    bool WaitUnlessStopped_(Time::Span deadline) const; // false when the thread was asked to stop

    // Shows a waiter what was broadcast between its releasing the lock and its falling asleep.
    mutable std::atomic<unsigned> broadcasts_ = 0;
};
