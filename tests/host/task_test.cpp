#include "runtime.h"

#include "host/task/timer.h"
#include "host/thread/monitor.h"
#include "support/failing_allocation.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

struct Job final : Task::Object {
    explicit Job(std::function<void()> what) : body(std::move(what)) {}

    CString Ident() const override { return "Job"; }

    ReturnT Run() override
    {
        body();
        return {};
    }

    std::function<void()> body;
};

struct Delayed final : Task::ApplyBase {
    Delayed(Task::Queue& queue, Mutex const& lock, std::function<void()> what)
        : ApplyBase("Delayed", queue, lock), body(std::move(what))
    {}

    ReturnT Run() override
    {
        body();
        return {};
    }

    std::function<void()> body;
};

struct Tasks : Runtime {
    // Returns the note that its completion will leave.
    std::string Enqueue(Event::Delegate const& owner, std::function<void()> body)
    {
        auto job = std::make_unique<Job>(std::move(body));
        std::string const note = "done " + std::to_string(job->Id());
        EXPECT_TRUE(core.Queue().EnqueueTask(owner, std::move(job)));
        return note;
    }

    Delayed Noting(char const* note)
    {
        return {core.Queue(), recorder.mutex, [this, note] { recorder.Note(note); }};
    }

    std::vector<std::string> NotesAfter(Time::Span span)
    {
        clock.Advance(span);
        EXPECT_TRUE(Eventually([this] { return core.IsQuiet(); }));
        return recorder.Take();
    }

    void OnTimer() { recorder.Note("timer"); }

    Event::Delegate const done{recorder.Bind<&Recorder::OnDone>()};
};

} // namespace

TEST_F(Tasks, AppliesRunOnceInTheOrderTheyFallDue)
{
    Delayed putOff = Noting("put off");
    Delayed pulledIn = Noting("pulled in");
    Delayed tied = Noting("tied");
    Delayed cancelled = Noting("cancelled");

    pulledIn.Enqueue(1h);
    ASSERT_TRUE(clock.WaitForSleeper(1h));
    {
        FailingAllocation const allocation(1);
        putOff.Enqueue(100ms);
        cancelled.Enqueue(100ms);
        pulledIn.Enqueue(200ms);
        tied.Enqueue(200ms);
        putOff.Enqueue(300ms);
        cancelled.Cancel();
        ASSERT_FALSE(allocation.Happened());
    }
    EXPECT_THAT(NotesAfter(199ms), IsEmpty());
    EXPECT_THAT(NotesAfter(1s), ElementsAre("pulled in", "tied", "put off"));

    // No advance of the clock wakes the queue for this one.
    tied.Enqueue(1h);
    ASSERT_TRUE(clock.WaitForSleeper(1h));
    tied.Enqueue(0ms);
    EXPECT_THAT(recorder.Take(1), ElementsAre("tied"));
    EXPECT_THAT(NotesAfter(2h), IsEmpty());
}

TEST_F(Tasks, ApplyThatWaitsForItsLockCanStillBePutOffOrDestroyed)
{
    Delayed apply = Noting("apply");
    {
        Lock const lock(recorder.mutex);
        apply.Enqueue(0ms);
        ASSERT_TRUE(IsAwaited(recorder.mutex));
        apply.Enqueue(1s);
    }
    EXPECT_THAT(NotesAfter(0ms), IsEmpty());
    EXPECT_THAT(NotesAfter(1s), ElementsAre("apply"));

    auto mutex = std::make_unique<Mutex>(20);
    {
        Lock const lock(*mutex);
        Delayed doomed(core.Queue(), *mutex, [] { ADD_FAILURE(); });
        doomed.Enqueue(0ms);
        ASSERT_TRUE(IsAwaited(*mutex));
    }
    mutex.reset();
    EXPECT_TRUE(Eventually([this] { return core.IsQuiet(); }));
}

TEST_F(Tasks, QueueCanGoBeforeAnApplyThatRunsUnlocked)
{
    auto queue = std::make_unique<Task::Queue>("Own", 1s);
    Delayed pending(*queue, recorder.mutex, [] { ADD_FAILURE(); });
    Delayed running(*queue, recorder.mutex, [&] {
        {
            Unlock const unlock(recorder.mutex);
            EXPECT_FALSE(Time::Sleep(1h));
        }
        running.Enqueue(0ms);
        recorder.Note("returned");
    });
    running.Enqueue(0ms);
    pending.Enqueue(0ms);
    ASSERT_TRUE(clock.WaitForSleeper(1h));
    clock.Advance(2s);
    EXPECT_FALSE(queue->IsIdle(Monitor()));

    queue.reset();
    EXPECT_THAT(recorder.Take(), ElementsAre("returned"));
    EXPECT_THAT(root.Log(), HasSubstr("Delayed took 2000 ms"));
}

TEST_F(Tasks, CompletionReachesEachOwnerOnce)
{
    Recorder bystander;
    bystander.Subscribe<&Recorder::OnDone>();
    std::string const first = Enqueue(done, [] {});
    EXPECT_THAT(NotesAfter(0ms), ElementsAre(first));

    recorder.Subscribe<&Recorder::OnDone>();
    std::string const second = Enqueue(done, [] {});
    EXPECT_THAT(NotesAfter(0ms), ElementsAre(second));
    EXPECT_THAT(bystander.Take(), ElementsAre(first, second));
}

TEST_F(Tasks, CancellingSparesTheRunningTaskAndOtherOwners)
{
    Event::Delegate const other(recorder.Bind<&Recorder::OnDone>());
    auto const token = std::make_shared<int>();
    std::string const running = Enqueue(done, [token] { EXPECT_TRUE(Time::Sleep(5s)); });
    Enqueue(done, [token] { ADD_FAILURE(); });
    std::string const spared = Enqueue(other, [] {});
    ASSERT_TRUE(clock.WaitForSleeper(5s));

    core.Queue().CancelAllTasks(done);
    EXPECT_EQ(token.use_count(), 2);
    EXPECT_THAT(NotesAfter(5s), ElementsAre(running, spared));
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(Tasks, LongTaskHoldsUpNeitherTimersNorTeardown)
{
    Enqueue(done, [] { EXPECT_FALSE(Time::Sleep(1h)); });
    Enqueue(done, [] { ADD_FAILURE(); });
    ASSERT_TRUE(clock.WaitForSleeper(1h));

    Timer<Tasks> timer("timer", recorder.mutex, *this, &Tasks::OnTimer);
    timer.Set(1s);
    clock.Advance(1s);
    EXPECT_THAT(recorder.Take(1), ElementsAre("timer"));

    core.Stop();
    EXPECT_FALSE(core.Queue().EnqueueTask(done, std::make_unique<Job>([] {})));
    EXPECT_THAT(recorder.Take(), IsEmpty());
}
