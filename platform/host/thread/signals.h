#pragma once

#include <initializer_list>

#include <signal.h>

// Keeps signals from the calling thread until the end of the scope, except those of its own faults.
class [[nodiscard]] SignalBlock {
public:
    SignalBlock()
    {
        sigset_t blocked;
        sigfillset(&blocked);
        for (int const fault : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV}) {
            sigdelset(&blocked, fault);
        }
        pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
    }

    SignalBlock(SignalBlock const&) = delete;
    SignalBlock& operator=(SignalBlock const&) = delete;
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};
