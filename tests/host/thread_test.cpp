#include "runtime.h"

using Threads = Runtime;

TEST_F(Threads, SleepEndsWithTheClockOrWithAStop)
{
    std::vector<bool> slept;
    Background thread([&] {
        slept.push_back(Time::Sleep(5s));
        slept.push_back(Time::Sleep(1h));
        slept.push_back(Time::Sleep(1h));
    });
    ASSERT_TRUE(clock.WaitForSleeper(5s));
    clock.Advance(4999ms);
    ASSERT_TRUE(clock.WaitForSleeper(1ms));
    clock.Advance(1ms);
    ASSERT_TRUE(clock.WaitForSleeper(1h));
    EXPECT_FALSE(thread.IsStopped());
    thread.Stop();
    EXPECT_TRUE(thread.IsStopped());
    EXPECT_THAT(slept, testing::ElementsAre(true, false, false));
}

TEST_F(Threads, WaitForEndSeesAnEndAndAnInterruptionOfAnAdoptedThread)
{
    Interruption interruption;
    Interruption::Scope const scope(interruption);

    uint64_t const before = Thread::EndedCount();
    Background const ending([&] { EXPECT_TRUE(clock.WaitForSleeper(1h)); });
    Thread::WaitForEnd(before, 1h);
    EXPECT_TRUE(ending.IsStopped());
    EXPECT_FALSE(Thread::IsInterrupted());

    Background const interrupting([&] {
        EXPECT_TRUE(clock.WaitForSleeper(2h));
        interruption.Raise();
        EXPECT_FALSE(Time::Sleep(Time::NEVER));
    });
    Thread::WaitForEnd(before + 1, 2h);
    EXPECT_TRUE(Thread::IsInterrupted());
}

TEST_F(Threads, ConditionReleasesTheLockWhollyAndTimesOut)
{
    Condition condition(20);
    bool flag = false;
    Background const waiter([&] {
        Lock const outer(condition);
        Lock const inner(condition);
        EXPECT_TRUE(condition.Wait(5s, [&] { return flag; }));
        EXPECT_FALSE(condition.Wait(7s, [&] { return !flag; }));
    });
    ASSERT_TRUE(clock.WaitForSleeper(5s));
    {
        Lock const lock(condition);
        flag = true;
        condition.Broadcast();
    }
    ASSERT_TRUE(clock.WaitForSleeper(7s));
    clock.Advance(7s);
    EXPECT_TRUE(waiter.Ends());
}

// A stopping console must not sit out a daemon's time limit, but it must still wait for its turn.
TEST_F(Threads, AStopEndsAWaitForAnAnswerButNotAWaitForATurn)
{
    Condition condition(20);
    bool turn = false;
    std::vector<bool> waited;
    Background thread([&] {
        Lock const lock(condition);
        waited.push_back(condition.Wait(1h, [] { return false; }));
        waited.push_back(condition.Wait(Time::NEVER, [&] { return turn; }));
    });
    ASSERT_TRUE(clock.WaitForSleeper(1h));
    thread.Interrupt();
    bool const gaveUp = Eventually([&] {
        Lock const lock(condition);
        return waited.size() == 1;
    });
    clock.Advance(1h); // which ends it anyway
    EXPECT_TRUE(gaveUp);
    {
        Lock const lock(condition);
        EXPECT_THAT(waited, testing::ElementsAre(false));
        turn = true;
        condition.Broadcast();
    }
    ASSERT_TRUE(thread.Ends());
    EXPECT_THAT(waited, testing::ElementsAre(false, true));
}

TEST_F(Threads, NoBroadcastIsLost)
{
    Condition condition(20);
    int turn = 0;
    auto const play = [&](int side) {
        for (int round = 0; round < 2000; ++round) {
            Lock const lock(condition);
            condition.Wait(Time::NEVER, [&] { return turn % 2 == side; });
            ++turn;
            condition.Broadcast();
        }
    };
    Background const other([&] { play(1); });
    play(0);
    ASSERT_TRUE(other.Ends());
    EXPECT_EQ(turn, 4000);
}

#ifndef NDEBUG
TEST(LockOrderDeathTest, OnlyAHigherPrecedenceOrAHeldLockMayBeTaken)
{
    Mutex const low(20);
    Mutex const peer(145);
    Mutex const high(145);

    Lock const first(low);
    Lock const second(high);
    Lock const again(low);
    EXPECT_DEATH(Lock const wrong(peer), "precedence 145 taken while 145 is held");
    EXPECT_DEATH(Unlock const retaken(low), "precedence 20 taken while 145 is held");
}
#endif
