/*
 * Keeps a program running from a supervisor thread, which starts it, watches it and restarts it
 * after a growing delay. The program is started only while started_ and configured_ both hold and
 * nobody waits for a stop. Callers change these conditions under mutex_ and broadcast, so that the
 * supervisor looks again. Step_ reaps the process and sends overdue signals; the supervisor and
 * the callers that stop the service both run it, always with mutex_ held.
 */
#include "host/process/service.h"

#include "host/event/dispatcher.h"
#include "host/event/events.h"
#include "host/values/new.h"

#include <algorithm>
#include <csignal>

namespace {

constexpr CString IDENT_ = "Service";

constexpr Time::Span FIRST_BACK_OFF_ = 1s;
constexpr Time::Span LAST_BACK_OFF_ = 60s;
constexpr Time::Span STABLE_UP_TIME_ = 60s;
constexpr Time::Span GRACE_ = 2s;

Event::Address AddressOf_(Event::Delegate const* acceptor)
{
    return acceptor != nullptr ? acceptor->GetAddress() : Event::SUBSCRIBERS;
}

template <class Kind>
std::unique_ptr<Kind> NewEvent_(CString const& id)
{
    auto event = New<Kind>();
    return event != nullptr && event->id.Assign(id) ? std::move(event) : nullptr;
}

} // namespace

Service::Service(CString const& program, CString const& name, Options const& options)
    : program_(program),
      name_(name),
      options_(options),
      upAcceptor_(AddressOf_(options.upAcceptor)),
      downAcceptor_(AddressOf_(options.downAcceptor)),
      backOff_(FIRST_BACK_OFF_),
      thread_("supervisor", *this, &Service::Supervise_)
{
    initialized_ = thread_.Start();
}

Service::~Service()
{
    StopWait();
    {
        // The interrupt is set under the mutex, so it cannot fall between the supervisor's check
        // and its wait, where the broadcast would be missed.
        Lock const lock(mutex_);
        thread_.Interrupt();
        mutex_.Broadcast();
    }
    thread_.Stop();
}

bool Service::Initialized() const
{
    return initialized_;
}

bool Service::SetArguments(StringVector const& arguments)
{
    // Copied before the lock is taken; if memory runs out, the old arguments stay. A running
    // process is not affected, only the next start.
    StringVector copy;
    for (String const& argument : arguments) {
        if (!copy.Append(argument)) {
            return false;
        }
    }
    Lock const lock(mutex_);
    arguments_ = std::move(copy);
    return true;
}

void Service::Start()
{
    Grant_(started_);
}

void Service::Stop()
{
    Withdraw_(started_);
}

void Service::SetConfigured()
{
    Grant_(configured_);
}

void Service::SetNonconfigured()
{
    Withdraw_(configured_);
}

void Service::StopWait()
{
    Stop();
    WaitForStop_();
}

void Service::SetNonconfiguredWait()
{
    SetNonconfigured();
    WaitForStop_();
}

bool Service::IsStarted() const
{
    Lock const lock(mutex_);
    return started_;
}

bool Service::IsConfigured() const
{
    Lock const lock(mutex_);
    return configured_;
}

bool Service::IsAlive() const
{
    Lock const lock(mutex_);
    return child_.IsRunning();
}

// Does not cut short a back-off or call off a stop under way: a process that is stopping still
// ends, and is then started anew.
void Service::Grant_(bool& condition)
{
    Lock const lock(mutex_);
    condition = true;
    mutex_.Broadcast();
}

void Service::Withdraw_(bool& condition)
{
    Lock const lock(mutex_);

    // A process that has crashed already must not pass for one that was stopped.
    Step_();
    condition = false;
    startAt_ = 0ms;
    backOff_ = FIRST_BACK_OFF_;

    // A second withdrawal during a stop must not push the deadlines back.
    if (child_.IsRunning() && !stopping_) {
        stopping_ = true;
        killAt_ = Time::After(options_.killTimeout);
        if (options_.stopSignal != 0) {
            child_.Signal(options_.stopSignal);
        } else {
            // Without a stop signal the process has 2 s to end by itself before Step_ sends
            // SIGTERM. With a killTimeout of 10 s, SIGKILL follows 8 s after that.
            terminateAt_ = Time::After(GRACE_);
        }
    }
    mutex_.Broadcast();
}

void Service::WaitForStop_()
{
    Lock const lock(mutex_);

    // The supervisor starts nothing while this is not 0, so a Start from another thread cannot
    // bring up a new process before this wait is over.
    ++waiters_;
    for (Step_(); stopping_; Step_()) {
        WatchChild_();
    }
    --waiters_;
    mutex_.Broadcast();
}

void Service::Supervise_()
{
    Lock const lock(mutex_);

    for (Step_(); !Thread::IsInterrupted(); Step_()) {
        if (child_.IsRunning()) {
            WatchChild_();
        } else if (!started_ || !configured_ || waiters_ != 0) {
            mutex_.WaitUntil(Time::NEVER);
        } else if (Time::Monotonic() < startAt_) {
            mutex_.WaitUntil(startAt_);
        } else {
            // Only the supervisor spawns, because the kernel kills the child when the thread that
            // spawned it ends.
            Spawn_();
        }
    }
}

void Service::WatchChild_() const
{
    // Wakes for the child's end, the nearer deadline or a broadcast. It does not say which, so
    // callers run Step_ next.
    pollfd end[] = {{child_.EndFd(), POLLIN}};
    mutex_.WaitUntil(std::min(terminateAt_, killAt_), end);
}

// Does whatever has fallen due for the process that runs.
void Service::Step_()
{
    // Reaping goes first, so that a process that has ended is neither signalled nor reported as
    // refusing to stop. If both deadlines have passed, only SIGKILL is sent.
    if (auto const status = child_.TryReap()) {
        OnEnd_(*status);
    } else if (Time::Monotonic() >= killAt_) {
        Log(IDENT_, Level::WARNING, "\"%1\" does not stop, killing it", name_);
        child_.Signal(SIGKILL);
        terminateAt_ = killAt_ = Time::NEVER;
    } else if (Time::Monotonic() >= terminateAt_) {
        child_.Signal(SIGTERM);
        terminateAt_ = Time::NEVER;
    }
}

void Service::Spawn_()
{
    // Both events are made now, so that neither can be lost for want of memory.
    auto up = NewEvent_<Event::ServiceUp>(name_);
    down_ = NewEvent_<Event::ServiceDown>(name_);
    if (up == nullptr || down_ == nullptr) {
        Log(IDENT_, 0xCFFE0003, "out of memory, unable to start \"%1\"", name_);
        BackOff_();
        return;
    }

    Event::FeedbackBarrier const barrier;
    if (child_.Spawn(IDENT_, program_, arguments_, options_.oomScore)) {
        upSince_ = Time::Monotonic();
        Event::Raise(std::move(up), upAcceptor_);
    } else {
        // A failed start raises ServiceDown without a ServiceUp before it.
        BackOff_();
        RaiseDown_(true);
    }
}

void Service::OnEnd_(int status)
{
    // Whatever the status, an end that was asked for is no failure. An unasked exit with 0 is none
    // either, but it still leads to a restart after the back-off.
    bool const failed = !stopping_ && status != 0;
    if (failed && status == Io::Child::SIGNALLED) {
        Log(IDENT_, Level::ERROR, "\"%1\" was ended by a signal", name_);
    } else if (failed) {
        Log(IDENT_, Level::ERROR, "\"%1\" ended with status %2", name_, status);
    }

    if (!stopping_) {
        // After a run of 45 s with backOff_ at 8 s, the restart waits 8 s and the next delay is 16
        // s; after a run of 60 s it waits 1 s.
        if (Time::Monotonic() - upSince_ >= STABLE_UP_TIME_) {
            backOff_ = FIRST_BACK_OFF_;
        }
        BackOff_();
    }
    stopping_ = false;
    terminateAt_ = killAt_ = Time::NEVER;

    Event::FeedbackBarrier const barrier;
    RaiseDown_(failed);
}

void Service::BackOff_()
{
    startAt_ = Time::After(backOff_);
    // The delays are 1, 2, 4, 8, 16, 32 and then 60 s, as twice 32 exceeds the limit.
    backOff_ = std::min(2 * backOff_, LAST_BACK_OFF_);
}

void Service::RaiseDown_(bool failed)
{
    using ReasonT = Event::ServiceDown::ReasonT;
    down_->reason = failed ? ReasonT::FAILED : ReasonT::STOPPED;
    // Uses up the event that Spawn_ made for this run, so a run can raise only one.
    Event::Raise(std::move(down_), downAcceptor_);
}
