#pragma once

#include "host/event/event.h"
#include "host/log/status.h"
#include "host/thread/mutex.h"
#include "host/thread/thread.h"
#include "host/values/intrusive_list.h"

#include <cstdint>
#include <memory>

class Monitor;

// Cancelling is safe under any lock: it never waits for what already runs, and nothing that was
// cancelled starts afterwards, even if it was already waiting for its owner's lock.
namespace Task {

// What a queue knows of a task or an apply.
class Entry : public Linked<Entry> {
    friend class ApplyBase;
    friend class Object;
    friend class Queue;

    explicit Entry(Mutex const* lock) : lock_(lock) {}

    Mutex const* const lock_; // null for a task
    Time::Span due_{};        // guarded by the monitor
    bool queued_ = false;     // guarded by the monitor
};

// Work that is done once, under no lock.
class Object : private Entry {
public:
    Object();
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;
    virtual ~Object();

    uint64_t Id() const; // unique, and never 0

    virtual CString Ident() const = 0;
    virtual ReturnT Run() = 0;

private:
    friend class Queue;

    uint64_t const id_;
    Event::Address owner_ = Event::SUBSCRIBERS;
    std::unique_ptr<Event::Base> done_; // made when it is enqueued, so that it cannot be lost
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
    void Close(); // the same without the waiting

    bool IsIdle(Monitor const& monitor) const; // nothing runs and nothing is due

private:
    friend class ApplyBase;

    Entry* FindDue_() const;
    void Insert_(Monitor const& monitor, Entry& entry, Time::Span delay);
    void Remove_(Entry& entry);
    template <class Predicate>
    void Drop_(Predicate matches);

    void Serve_();
    void RunTask_(Monitor& monitor, Object& next);
    void RunApply_(Monitor& monitor, Mutex const& lock);
    template <class Work>
    void RunTimed_(Work& work, CString const& ident) const;

    char const* const name_;
    Time::Span const patience_;
    bool initialized_ = false;

    // Guarded by the monitor.
    IntrusiveList<Entry> entries_; // by the time they fall due; owns the tasks among them
    Time::Span wakeAt_ = Time::NEVER;
    bool busy_ = false;
    bool closed_ = false;

    Worker<Queue> thread_;
};

// Work that is done after a delay, again and again, under its owner's lock. Nothing here allocates.
// The owner cancels it in its destructor, under that lock.
class ApplyBase : private Entry {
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
    friend class Queue;

    char const* const name_;
    Queue& queue_;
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
