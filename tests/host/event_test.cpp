/*
 * Follows events from the thread that raises them to the handlers of their subscribers, and
 * feedback from a socket to its listeners. Delivery takes the mutex of the receiving Recorder, so
 * a test that holds this mutex stops delivery at a known point, changes something there and then
 * lets it go on. IsAwaited tells that delivery has reached the mutex. Take and Flush come before
 * the final checks, since handlers run on another thread.
 */
#include "runtime.h"

#include "host/system/peripheral.h"
#include "host/values/new.h"

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

using Events = Runtime;

TEST_F(Events, ArriveInOrderAndNeverOnTheRaisingThread)
{
    recorder.Subscribe<&Recorder::OnKey>();
    recorder.onNote = [raiser = std::this_thread::get_id()](std::string const& note) {
        EXPECT_NE(std::this_thread::get_id(), raiser);
        if (note == "a") {
            // Raised while "b" is already waiting, so it has to queue behind it and not run nested
            // in "a".
            RaiseKey("from a");
        }
    };
    {
        // Without the lock "a" could be delivered before "b" is raised, and "from a" might then
        // overtake it.
        Lock const lock(recorder.mutex);
        RaiseKey("a");
        Event::Raise(std::make_unique<Event::SystemReady>());
        RaiseKey("b");
    }
    EXPECT_THAT(recorder.Take(), ElementsAre("a", "b", "from a"));
}

TEST_F(Events, OwnerCanGoWhileDeliveryWaitsForItsLock)
{
    auto leaving = std::make_unique<Recorder>();
    leaving->onNote = [](std::string const& note) { ADD_FAILURE() << note; };
    leaving->Subscribe<&Recorder::OnKey>();
    recorder.Subscribe<&Recorder::OnKey>();
    {
        Lock const lock(leaving->mutex);
        RaiseKey("a");
        // Delivery has now picked `leaving` and is blocked on its mutex. Unsubscribing at this
        // point must still cancel the call.
        ASSERT_TRUE(IsAwaited(leaving->mutex));
        Event::Unsubscribe(leaving->Ident());
    }
    // The lock has to be released first, as the mutex goes with its owner.
    leaving.reset();
    EXPECT_THAT(recorder.Take(), ElementsAre("a"));
}

TEST_F(Events, NothingStartsOnceTheHostStops)
{
    recorder.Subscribe<&Recorder::OnKey>();
    // Nobody advances the clock by an hour, so the sleep can end only by interruption, and then
    // returns false.
    recorder.onNote = [](std::string const&) { EXPECT_FALSE(Time::Sleep(1h)); };
    RaiseKey("running");
    RaiseKey("queued");
    // Makes sure that the stop meets one handler at work and one event in the queue.
    ASSERT_TRUE(clock.WaitForSleeper(1h));
    core.Stop();
    RaiseKey("late");
    EXPECT_THAT(recorder.Take(), ElementsAre("running"));
}

TEST_F(Events, ButtonPressReachesOnlyItsLivingHandler)
{
    struct Owner {
        bool OnPress(unsigned char, bool&) { return ++presses != 0; }
        int presses = 0;
    } first, second;
    using Handler = Core::Peripheral::Button::Handler<Owner>;

    Core::Peripheral::Manager buttons;
    auto const make = [&](char const* name, Owner& owner) {
        return New<Handler>(buttons, name, "test", recorder.mutex, owner, &Owner::OnPress);
    };
    auto const a = make("A", first);
    auto b = make("B", second);
    EXPECT_EQ(make("A", second), nullptr);
    {
        Lock const lock(recorder.mutex);
        // B goes first, so that delivery is stuck at the very handler that is destroyed below.
        EXPECT_TRUE(buttons.Press("B"));
        EXPECT_TRUE(buttons.Press("A"));
        ASSERT_TRUE(IsAwaited(recorder.mutex));
        b.reset();
    }
    EXPECT_FALSE(buttons.Press("B"));
    Event::Flush();
    EXPECT_EQ(first.presses, 1);
    EXPECT_EQ(second.presses, 0);

    StringVector names;
    ASSERT_TRUE(buttons.GetButtonNames(names));
    EXPECT_THAT(Texts(names), ElementsAre("A"));
}

TEST(FeedbackMessage, HasArgumentsAndFields)
{
    Feedback feedback;
    // A zero byte ends an argument. One with "=" becomes a field, cut at the first "=", so that
    // "uri=a=b" has the value "a=b". An empty argument keeps its place, and "none=" is a field
    // that exists without a value.
    ASSERT_TRUE(feedback.Parse("/fb", "event\0type=out\0\0uri=a=b\0none=\0last"s));
    EXPECT_EQ(feedback.From(), "/fb");
    EXPECT_THAT(Texts(feedback.Arguments()), ElementsAre("event", "", "last"));
    EXPECT_EQ(feedback["type"], "out");
    EXPECT_EQ(feedback["uri"], "a=b");
    EXPECT_TRUE(feedback.Fields().Has("none"));
}

TEST_F(Events, FeedbackIsDrainedWhileAHandlerBlocks)
{
    ASSERT_TRUE(recorder.Register(Recorder::CHANNEL));
    std::vector<std::string> sent;
    {
        // More than the socket holds. With the clock standing still a send waits until it fits.
        Lock const lock(recorder.mutex);
        // The handler is blocked throughout, so this loop ends only if the socket is read
        // independently of it.
        while (sent.size() < 1000) {
            Send(sent.emplace_back(std::to_string(sent.size())));
        }
    }
    EXPECT_EQ(recorder.Take(), sent);
}

TEST_F(Events, OversizedFeedbackIsDroppedNotCut)
{
    ASSERT_TRUE(recorder.Register(Recorder::CHANNEL));
    Send(std::string(65537, 'a'));
    // Exactly at the limit of 65536 bytes, and proof that the channel still works after the drop.
    Send(std::string(65536, 'b'));
    EXPECT_TRUE(recorder.Take() == std::vector{std::string(65536, 'b')});
    EXPECT_THAT(root.Log(), HasSubstr("dropped a message of 65537 bytes"));
}

TEST_F(Events, ChannelIsSharedInOrderAndLivesWhileItHasAListener)
{
    // A leftover at the path must not prevent the channel from being opened.
    root.Write(Recorder::CHANNEL, "stale");
    Recorder second;
    Recorder elsewhere;
    std::vector<int> order;
    recorder.onNote = [&](std::string const&) { order.push_back(1); };
    second.onNote = [&](std::string const&) { order.push_back(2); };
    ASSERT_TRUE(recorder.Register(Recorder::CHANNEL));
    ASSERT_TRUE(second.Register(Recorder::CHANNEL));
    EXPECT_FALSE(elsewhere.Register("/missing/test.fb"));
    ASSERT_TRUE(elsewhere.Register("/var/run/other.fb"));

    Send("both");
    Event::Flush();
    {
        Lock const lock(recorder.mutex);
        Send("second only");
        ASSERT_TRUE(IsAwaited(recorder.mutex));
        // Leaves while delivery of the second message waits for its lock, so that message must
        // pass it by and still reach `second`.
        recorder.Unregister();
    }
    EXPECT_THAT(elsewhere.Take(), IsEmpty());
    EXPECT_THAT(order, ElementsAre(1, 2, 2));

    // The last listener takes the socket file away with it.
    second.Unregister();
    EXPECT_FALSE(root.Exists(Recorder::CHANNEL));
}
