#pragma once

#include "host/task/task.h"

// A short callback after a delay, under its owner's lock. Timers have a queue of their own, so a
// long task does not hold them up. The owner cancels it in its destructor, under that lock.
class TimerBase : private Task::ApplyBase {
public:
    TimerBase(char const* name, Mutex const& lock);

    void Set(Time::Span delay) { Enqueue(delay); }
    using ApplyBase::Cancel;

protected:
    ~TimerBase() = default;
};

template <class Owner>
class Timer final : public TimerBase {
public:
    using Method = void (Owner::*)();

    Timer(char const* name, Mutex const& lock, Owner& owner, Method method)
        : TimerBase(name, lock), owner_(owner), method_(method)
    {}

private:
    ReturnT Run() override
    {
        (owner_.*method_)();
        return {};
    }

    Owner& owner_;
    Method method_;
};
