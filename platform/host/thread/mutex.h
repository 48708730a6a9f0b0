#pragma once

#include "host/time/time.h"

// A recursive lock. A thread may take it only while every other lock it holds has a lower
// precedence; builds with assertions abort otherwise, so a wrong order shows without a deadlock.
class Mutex {
public:
    explicit Mutex(unsigned precedence);
    Mutex(Mutex const&) = delete;
    Mutex& operator=(Mutex const&) = delete;
    ~Mutex();

private:
    friend class Lock;
    friend class Unlock;

    // TO BE FILLED IN BY THE IMPLEMENTATION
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
    // Time::NEVER waits without a limit.
    template <class Predicate>
    bool Wait(Time::Span timeout, Predicate done) const
    {
        Time::Span const deadline = Time::After(timeout);
        while (!done()) {
            if (!WaitUntil_(deadline)) {
                return done();
            }
        }
        return true;
    }

    void Broadcast() const;

private:
    bool WaitUntil_(Time::Span deadline) const;
};
