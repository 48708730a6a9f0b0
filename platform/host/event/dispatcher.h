#pragma once

#include "host/event/event.h"
#include "host/thread/monitor.h"
#include "host/thread/thread.h"

namespace Event {

// The thread that delivers. There is one at a time; without it, what is raised is dropped.
class Dispatcher final : private Thread {
public:
    Dispatcher();
    ~Dispatcher() override;

    bool Initialized() const { return initialized_; }

    void Close();       // no handler starts afterwards
    using Thread::Stop; // after Close: waits for the handler that runs

    static bool IsIdle(Monitor const& monitor);

private:
    ReturnT Run() override;

    static void const* Deliver_(Monitor& monitor, Base const& event, Address address,
                                void const* servedOwner);

    bool initialized_ = false;
};

// Queues the feedback that has arrived, and holds back what follows until the end of the scope. An
// event raised meanwhile has a known place among a daemon's messages.
class [[nodiscard]] FeedbackBarrier {
public:
    FeedbackBarrier();

private:
    std::lock_guard<std::mutex> guard_;
};

} // namespace Event
