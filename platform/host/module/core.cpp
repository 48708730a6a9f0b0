#include "host/module/core.h"

namespace Core {
namespace {

Object* instance_ = nullptr;

} // namespace

Object::Object() : queue_("Core::Queue", 60s), timerQueue_("Core::Timers", 10s)
{
    instance_ = this;
}

Object::~Object()
{
    Stop();
    instance_ = nullptr;
}

Object* Object::Gptr()
{
    return instance_;
}

bool Object::Initialized() const
{
    return dispatcher_.Initialized() && queue_.Initialized() && timerQueue_.Initialized();
}

Task::Queue& Object::Queue()
{
    return queue_;
}

Task::Queue& Object::TimerQueue()
{
    return timerQueue_;
}

bool Object::IsQuiet() const
{
    Event::Flush();

    // In one look, as they hand work to each other.
    Monitor const monitor;
    return Event::Dispatcher::IsIdle(monitor) && queue_.IsIdle(monitor) &&
           timerQueue_.IsIdle(monitor);
}

void Object::Stop()
{
    // All are told before any is waited for: one may be waiting for a lock that another holds.
    dispatcher_.Close();
    queue_.Close();
    timerQueue_.Close();

    dispatcher_.Stop();
    queue_.Stop();
    timerQueue_.Stop();
}

} // namespace Core
