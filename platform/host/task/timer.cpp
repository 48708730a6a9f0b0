#include "host/task/timer.h"

#include "host/module/core.h"

TimerBase::TimerBase(char const* name, Mutex const& lock)
    : ApplyBase(name, Core::Object::Gptr()->TimerQueue(), lock)
{}
