#pragma once

#include "host/event/event.h"
#include "host/process/child.h"
#include "host/thread/thread.h"
#include "host/values/string_vector.h"

namespace Event {
struct ServiceDown;
}

// Keeps a daemon running while the service is both started and configured.
//
// An end that nobody asked for is a failure unless its status is 0, and is followed by a restart
// after 1 s, doubling up to 60 s; a minute of up time, or a stop, resets that. What the daemon sent
// as feedback comes before its Event::ServiceDown, and that before anything from its successor.
// Every operation may be called under any lock.
class Service {
public:
    struct Options {
        int oomScore = 0;
        int stopSignal = 0; // 0: it was told to end in some other way and gets 2 s before SIGTERM
        Time::Span killTimeout = 5000ms; // from the stop to SIGKILL
        Event::Delegate const* upAcceptor = nullptr;
        Event::Delegate const* downAcceptor = nullptr;
    };

    Service(CString const& program, CString const& name, Options const& options); // constant texts
    Service(Service const&) = delete;
    Service& operator=(Service const&) = delete;
    ~Service(); // stops the daemon and waits for it

    bool Initialized() const;

    // For the next start of the process. A failure leaves those that it had.
    [[nodiscard]] bool SetArguments(StringVector const& arguments);

    void Start();
    void Stop();
    void SetConfigured();
    void SetNonconfigured();

    // Return once the process that was asked to stop is gone. They need no other thread's help.
    void StopWait();
    void SetNonconfiguredWait();

    bool IsStarted() const;
    bool IsConfigured() const;
    bool IsAlive() const;

private:
    void Grant_(bool& condition);
    void Withdraw_(bool& condition);
    void WaitForStop_();
    void Supervise_();

    // Under mutex_.
    void WatchChild_() const;
    void Step_();
    void Spawn_();
    void OnEnd_(int status);
    void BackOff_();
    void RaiseDown_(bool failed);

    CString const program_;
    CString const name_;
    Options const options_;
    Event::Address const upAcceptor_;
    Event::Address const downAcceptor_;
    bool initialized_ = false;

    Condition mutex_{Mutex::INNERMOST}; // guards all below
    StringVector arguments_;
    bool started_ = false;
    bool configured_ = false;
    Time::Span startAt_{};
    Time::Span backOff_;

    Io::Child child_;
    std::unique_ptr<Event::ServiceDown> down_;
    Time::Span upSince_{};
    bool stopping_ = false; // the process that runs was asked to stop
    Time::Span terminateAt_ = Time::NEVER;
    Time::Span killAt_ = Time::NEVER;
    unsigned waiters_ = 0; // they watch the child's descriptor, so no successor may replace it yet

    Worker<Service> thread_; // the only one that spawns, since a child dies with its thread
};
