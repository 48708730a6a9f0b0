#include "host/thread/thread.h"

#include "host/thread/monitor.h"
#include "host/thread/signals.h"

#include <cassert>
#include <utility>

#include <sys/prctl.h>

namespace {

uint64_t ended_ = 0; // guarded by the monitor

} // namespace

Thread::Thread(char const* name) : name_(name) {}

Thread::~Thread()
{
    Stop();
}

bool Thread::Start()
{
    assert(!joinable_);

    // The new thread inherits the mask, which leaves signals to the program's own threads.
    SignalBlock const block;
    running_ = true;
    joinable_ = interruption_.Initialized() && pthread_create(&handle_, nullptr, Main_, this) == 0;
    if (!joinable_) {
        running_ = false;
    }
    return joinable_;
}

void Thread::Interrupt()
{
    interruption_.Raise();
}

void Thread::Stop()
{
    if (std::exchange(joinable_, false)) {
        Interrupt();
        pthread_join(handle_, nullptr);
    }
}

bool Thread::IsStopped() const
{
    return !running_;
}

bool Thread::IsInterrupted()
{
    Interruption const* const interruption = Interruption::Current();
    return interruption != nullptr && interruption->IsRaised();
}

uint64_t Thread::EndedCount()
{
    Monitor const monitor;
    return ended_;
}

void Thread::WaitForEnd(uint64_t endedCount, Time::Span timeout)
{
    Time::Span const deadline = Time::After(timeout);
    Interruption const* const interruption = Interruption::Current();
    pollfd raised{interruption != nullptr ? interruption->Fd() : -1, POLLIN};
    std::span const fds(&raised, interruption != nullptr ? 1 : 0);

    Monitor monitor;
    while (ended_ == endedCount && !IsInterrupted() && monitor.Wait(&ended_, deadline, fds)) {
    }
}

void* Thread::Main_(void* thread)
{
    Thread& self = *static_cast<Thread*>(thread);
    prctl(PR_SET_NAME, self.name_);

    Interruption::Scope const scope(self.interruption_);
    self.Run().Ignore();

    Monitor const monitor;
    self.running_ = false;
    ++ended_;
    monitor.Notify(&ended_);
    return nullptr;
}
