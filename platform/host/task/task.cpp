#include "host/task/task.h"

#include "host/event/events.h"
#include "host/thread/monitor.h"
#include "host/values/new.h"

namespace Task {
namespace {

uint64_t lastId_ = 0; // guarded by the monitor

uint64_t NewId_()
{
    Monitor const monitor;
    return ++lastId_;
}

} // namespace

Object::Object() : Entry(nullptr), id_(NewId_()) {}

Object::~Object() = default;

uint64_t Object::Id() const
{
    return id_;
}

Queue::Queue(char const* name, Time::Span patience)
    : name_(name), patience_(patience), thread_(name, *this, &Queue::Serve_)
{
    initialized_ = thread_.Start();
    if (!initialized_) {
        Close();
    }
}

Queue::~Queue()
{
    Stop();
}

bool Queue::Initialized() const
{
    return initialized_;
}

bool Queue::EnqueueTask(Event::Delegate const& owner, std::unique_ptr<Object> task)
{
    auto done = New<Event::TaskDone>();
    if (task == nullptr || done == nullptr) {
        return false;
    }
    done->taskId = task->Id();
    task->done_ = std::move(done);
    task->owner_ = owner.GetAddress();

    Monitor const monitor;
    if (closed_) {
        return false;
    }
    Insert_(monitor, *task.release(), 0ms);
    return true;
}

void Queue::CancelAllTasks(Event::Delegate const& owner)
{
    Drop_([address = owner.GetAddress()](Entry const& entry) {
        return entry.lock_ == nullptr && static_cast<Object const&>(entry).owner_ == address;
    });
}

void Queue::Close()
{
    {
        Monitor const monitor;
        closed_ = true;
        monitor.Notify(this);
    }
    Drop_([](Entry const&) { return true; });
    thread_.Interrupt();
}

void Queue::Stop()
{
    Close();
    thread_.Stop();
}

bool Queue::IsIdle(Monitor const&) const
{
    return !busy_ && FindDue_() == nullptr;
}

Entry* Queue::FindDue_() const
{
    Entry* const first = entries_.Front();
    return !closed_ && first != nullptr && first->due_ <= Time::Monotonic() ? first : nullptr;
}

void Queue::Insert_(Monitor const& monitor, Entry& entry, Time::Span delay)
{
    entry.due_ = Time::After(delay);
    entry.queued_ = true;
    entries_.InsertBefore([&entry](Entry const& each) { return each.due_ > entry.due_; }, entry);

    // A burst of settings moves an apply later and later; the thread finds that out when it wakes.
    if (entry.due_ < wakeAt_) {
        monitor.Notify(this);
    }
}

void Queue::Remove_(Entry& entry)
{
    entries_.Remove(entry);
    entry.queued_ = false;
}

template <class Predicate>
void Queue::Drop_(Predicate matches)
{
    IntrusiveList<Entry> tasks;
    {
        Monitor const monitor;
        while (Entry* const entry = entries_.FindIf(matches)) {
            Remove_(*entry);
            if (entry->lock_ == nullptr) {
                tasks.Append(*entry);
            }
        }
    }
    while (Entry* const task = tasks.TakeFront()) {
        std::unique_ptr<Object> const dropped(static_cast<Object*>(task));
    }
}

void Queue::Serve_()
{
    Monitor monitor;
    while (!closed_) {
        Entry* const entry = FindDue_();
        if (entry == nullptr) {
            wakeAt_ = entries_.Front() != nullptr ? entries_.Front()->due_ : Time::NEVER;
            monitor.Wait(this, wakeAt_);
            continue;
        }

        busy_ = true;
        if (entry->lock_ == nullptr) {
            RunTask_(monitor, static_cast<Object&>(*entry));
        } else {
            RunApply_(monitor, *entry->lock_);
        }
        busy_ = false;
    }
}

void Queue::RunTask_(Monitor& monitor, Object& next)
{
    Remove_(next);
    Monitor::Leave const leave(monitor);

    std::unique_ptr<Object> const task(&next);
    RunTimed_(*task, task->Ident());
    Event::Raise(std::move(task->done_), task->owner_);
}

// The apply stays in the queue until its lock is held, so that up to then it can be cancelled, put
// off or destroyed like any other.
void Queue::RunApply_(Monitor& monitor, Mutex const& lock)
{
    ApplyBase* apply = nullptr;
    auto const take = [&] {
        Entry* const entry = FindDue_();
        if (entry != nullptr && entry->lock_ == &lock) {
            Remove_(*entry);
            apply = static_cast<ApplyBase*>(entry);
        }
        return apply != nullptr;
    };
    monitor.CallUnder(lock, take, [&] { RunTimed_(*apply, apply->name_); });
}

template <class Work>
void Queue::RunTimed_(Work& work, CString const& ident) const
{
    Time::Span const start = Time::Monotonic();
    work.Run().Ignore();
    Time::Span const spent = Time::Monotonic() - start;
    if (spent > patience_) {
        Log(name_, Level::WARNING, "%1 took %2 ms", ident, spent.count());
    }
}

ApplyBase::ApplyBase(char const* name, Queue& queue, Mutex const& lock)
    : Entry(&lock), name_(name), queue_(queue)
{}

ApplyBase::~ApplyBase()
{
    Cancel();
}

void ApplyBase::Enqueue(Time::Span delay)
{
    Monitor const monitor;
    if (!queue_.closed_) {
        queue_.Remove_(*this);
        queue_.Insert_(monitor, *this, delay);
    }
}

void ApplyBase::Cancel()
{
    // The queue may be gone already; it has then let go of everything that was in it.
    Monitor const monitor;
    if (queued_) {
        queue_.Remove_(*this);
    }
}

} // namespace Task
