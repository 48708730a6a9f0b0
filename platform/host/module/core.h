#pragma once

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

    // The first step of teardown: stops delivery and both queues, and lets running work end.
    void Stop();

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};

} // namespace Core
