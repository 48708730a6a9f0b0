#pragma once

#include "host/event/dispatcher.h"
#include "host/task/task.h"

namespace Core {

// The running host: the thread that delivers events, the task queue and the timer queue. There is
// one at a time, and it outlives every module and every service of the host.
class Object {
public:
    Object();
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;
    ~Object();

    static Object* Gptr();

    bool Initialized() const;
    Task::Queue& Queue();
    Task::Queue& TimerQueue();

    // Delivers as Event::Flush does, then says whether all three threads are without work that is
    // due.
    bool IsQuiet() const;

    // The first step of teardown: stops delivery and both queues, and lets running work end.
    void Stop();

private:
    Event::Dispatcher dispatcher_;
    Task::Queue queue_;
    Task::Queue timerQueue_;
};

} // namespace Core
