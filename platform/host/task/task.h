#pragma once

#include "host/event/event.h"
#include "host/log/status.h"
#include "host/thread/mutex.h"

#include <cstdint>
#include <memory>

// Cancelling is safe under any lock: it never waits for what already runs, and nothing that was
// cancelled starts afterwards, even if it was already waiting for its owner's lock.
namespace Task {

// Work that is done once, under no lock.
class Object {
public:
    Object();
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;
    virtual ~Object();

    uint64_t Id() const; // unique, and never 0

    virtual CString Ident() const = 0;
    virtual ReturnT Run() = 0;

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};

// A thread that runs tasks and applies one at a time, in the order they fall due.
class Queue {
public:
    // Work that takes longer than `patience` is logged with a warning when it ends.
    Queue(char const* name, Time::Span patience);
    Queue(Queue const&) = delete;
    Queue& operator=(Queue const&) = delete;
    ~Queue(); // stops

    bool Initialized() const;

    // The queue owns the task until it has run or was cancelled. `owner` gets its Event::TaskDone.
    [[nodiscard]] bool EnqueueTask(Event::Delegate const& owner, std::unique_ptr<Object> task);
    void CancelAllTasks(Event::Delegate const& owner);

    // Interrupts what runs (see Thread::Stop) and waits for it. Nothing starts afterwards. Not to
    // be called under a lock that the work takes.
    void Stop();

    bool IsIdle() const; // nothing runs and nothing is due

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};

// Work that is done after a delay, again and again, under its owner's lock. Nothing here allocates.
// The owner cancels it in its destructor, under that lock.
class ApplyBase {
public:
    ApplyBase(char const* name, Queue& queue, Mutex const& lock);
    ApplyBase(ApplyBase const&) = delete;
    ApplyBase& operator=(ApplyBase const&) = delete;

    void Enqueue(Time::Span delay); // takes the place of a run that is pending
    void Cancel();

protected:
    ~ApplyBase();

    virtual ReturnT Run() = 0;

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};

template <class Owner>
class Apply final : public ApplyBase {
public:
    using Method = ReturnT (Owner::*)();

    Apply(char const* name, Queue& queue, Mutex const& lock, Owner& owner, Method method)
        : ApplyBase(name, queue, lock), owner_(owner), method_(method)
    {}

private:
    ReturnT Run() override { return (owner_.*method_)(); }

    Owner& owner_;
    Method method_;
};

} // namespace Task
