#pragma once

#include "host/io/descriptor.h"
#include "host/thread/thread.h"

#include <atomic>
#include <functional>

#include <pthread.h>

// Answers the lines of the standard input. It does so on a thread of its own, because only such a
// thread can be interrupted in whatever a command waits for.
class Console final : private Thread {
public:
    // Keeps the signals that end the console for Serve. Comes before any thread is started.
    static void HoldSignals();

    Console();
    ~Console() override;

    // Runs `boot`, then answers; both on the console's thread, so that a signal stops either.
    // Returns at the end of input or on a signal, and says whether all went well.
    bool Serve(std::function<bool()> boot);

private:
    ReturnT Run() override;
    bool Converse_();

    pthread_t const serving_ = pthread_self();
    std::function<bool()> boot_;
    Io::Descriptor stop_;
    std::atomic<bool> stopping_ = false;
    bool succeeded_ = false; // the thread's own until it has ended
};
