#pragma once

#include "host/io/descriptor.h"
#include "host/time/time.h"

#include <atomic>
#include <span>

#include <poll.h>

// A request to a thread to stop waiting. Once raised it stays so. Every Thread has one; another
// thread, such as a program's main thread, adopts one with a Scope.
class Interruption {
public:
    class [[nodiscard]] Scope {
    public:
        explicit Scope(Interruption const& interruption);
        Scope(Scope const&) = delete;
        Scope& operator=(Scope const&) = delete;
        ~Scope();

    private:
        Interruption const* previous_;
    };

    Interruption();

    static Interruption const* Current(); // the calling thread's; null when it has none

    bool Initialized() const { return static_cast<bool>(fd_); }
    void Raise(); // from any thread, and from a signal handler
    bool IsRaised() const { return raised_; }
    int Fd() const { return fd_.Get(); } // readable once raised, for a library with its own poll

private:
    Io::Descriptor fd_;
    std::atomic<bool> raised_ = false;
};

enum class Waited { READY, TIMED_OUT, INTERRUPTED };

// Waits until one of up to three descriptors is ready (see its `revents`), the host's clock reaches
// `deadline`, or the calling thread is interrupted. A negative descriptor counts as ready every few
// milliseconds, which suits a caller that has nothing to watch and can only try again.
Waited WaitFor(std::span<pollfd> fds, Time::Span deadline);
Waited WaitFor(int fd, short events, Time::Span deadline);
