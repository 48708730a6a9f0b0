#pragma once

#include "host/thread/mutex.h"
#include "host/time/time.h"

#include <mutex>
#include <span>

#include <poll.h>

// Holds, for its scope, the one lock under which the host keeps its queues and its waiting threads.
// It lies inside every other lock and is not recursive: nothing blocks, logs or calls out under it.
//
// Every wait of the host ends up here, so that all of them follow the replaceable clock. A thread
// waits on a topic, which is any address that it and its notifier agree on.
class [[nodiscard]] Monitor {
public:
    static constexpr size_t MAX_FDS = 4;

    // Lets go of the monitor until the end of the scope.
    class [[nodiscard]] Leave {
    public:
        explicit Leave(Monitor& monitor) : monitor_(monitor) { monitor_.lock_.unlock(); }
        Leave(Leave const&) = delete;
        Leave& operator=(Leave const&) = delete;
        ~Leave() { monitor_.lock_.lock(); }

    private:
        Monitor& monitor_;
    };

    Monitor();

    // Leaves the monitor until the topic is notified, one of `fds` is ready or the deadline comes;
    // false in the last case. It may return early, so the caller looks again. A negative descriptor
    // stands for something that cannot be watched, and makes it return every few milliseconds.
    bool Wait(void const* topic, Time::Span deadline = Time::NEVER, std::span<pollfd> fds = {});

    void Notify(void const* topic) const;
    void NotifyAll() const;
    bool HasSleeper(Time::Span deadline) const;
    bool IsPinned(Mutex const& lock) const { return lock.pins_ != 0; } // by CallUnder

    // Calls `call` under an owner's lock and outside the monitor, unless `wanted`, which is asked
    // inside the monitor once that lock is held, says that it was cancelled meanwhile. The owner
    // may be on its way out by then: the destructor of its lock waits for this call to return.
    template <class Predicate, class Call>
    void CallUnder(Mutex const& lock, Predicate wanted, Call call)
    {
        ++lock.pins_;
        {
            Leave const leave(*this);
            Lock const held(lock);
            if (Ask_(wanted)) {
                call();
            }
        }
        --lock.pins_;
        Notify(&lock.pins_);
    }

private:
    template <class Predicate>
    static bool Ask_(Predicate question)
    {
        Monitor const monitor;
        return question();
    }

    std::unique_lock<std::mutex> lock_;
};
