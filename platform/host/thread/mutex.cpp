#include "host/thread/mutex.h"

#include "host/thread/monitor.h"
#include "host/thread/wait.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace {

// The lock that this thread took last; the others follow through `outer_`.
thread_local Mutex const* innermost_ = nullptr;

} // namespace

Mutex::Mutex(unsigned precedence) : precedence_(precedence) {}

Mutex::~Mutex()
{
    assert(!IsHeld_());

    Monitor monitor;
    while (monitor.IsPinned(*this)) {
        monitor.Wait(&pins_);
    }
    pthread_mutex_destroy(&native_);
}

bool Mutex::IsHeld_() const
{
    Mutex const* held = innermost_;
    while (held != nullptr && held != this) {
        held = held->outer_;
    }
    return held != nullptr;
}

void Mutex::Acquire_(unsigned depth) const
{
#ifndef NDEBUG
    if (innermost_ != nullptr && innermost_->precedence_ >= precedence_) {
        std::fprintf(stderr, "wrong lock order: precedence %u taken while %u is held\n",
                     precedence_, innermost_->precedence_);
        std::abort();
    }
#endif
    pthread_mutex_lock(&native_);
    depth_ = depth;
    outer_ = innermost_;
    innermost_ = this;
}

unsigned Mutex::Release_() const
{
    assert(IsHeld_());

    Mutex const** link = &innermost_;
    while (*link != this) {
        link = &(*link)->outer_;
    }
    *link = outer_;

    unsigned const depth = depth_;
    pthread_mutex_unlock(&native_);
    return depth;
}

Lock::Lock(Mutex const& mutex) : mutex_(mutex)
{
    if (mutex_.IsHeld_()) {
        ++mutex_.depth_;
    } else {
        mutex_.Acquire_(1);
    }
}

Lock::~Lock()
{
    if (--mutex_.depth_ == 0) {
        mutex_.Release_();
    }
}

Unlock::Unlock(Mutex const& mutex) : mutex_(mutex), depth_(mutex.Release_()) {}

Unlock::~Unlock()
{
    mutex_.Acquire_(depth_);
}

void Condition::Broadcast() const
{
    Monitor const monitor;
    ++broadcasts_;
    monitor.Notify(this);
}

bool Condition::WaitUntil(Time::Span deadline, std::span<pollfd> fds) const
{
    unsigned const seen = broadcasts_;
    Unlock const unlock(*this);
    Monitor monitor;
    return broadcasts_ != seen ? Time::Monotonic() < deadline : monitor.Wait(this, deadline, fds);
}

bool Condition::WaitUnlessStopped_(Time::Span deadline) const
{
    Interruption const* const interruption = Interruption::Current();
    pollfd raised{interruption != nullptr ? interruption->Fd() : -1, POLLIN, 0};
    std::span const fds(&raised, interruption != nullptr ? 1 : 0);
    auto const stopped = [interruption] {
        return interruption != nullptr && interruption->IsRaised();
    };
    return !stopped() && WaitUntil(deadline, fds) && !stopped();
}
