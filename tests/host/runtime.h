#pragma once

#include "host/event/events.h"
#include "host/event/feedback.h"
#include "host/io/socket.h"
#include "host/module/core.h"
#include "host/thread/monitor.h"
#include "support/eventually.h"
#include "support/manual_clock.h"
#include "support/printing.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>

// A thread that runs a function from its construction on.
class Background final : public Thread {
public:
    explicit Background(std::function<void()> body) : Thread("test"), body_(std::move(body))
    {
        EXPECT_TRUE(Start());
    }

    ~Background() override { Stop(); }

    [[nodiscard]] bool Ends() const
    {
        return Eventually([this] { return IsStopped(); });
    }

private:
    ReturnT Run() override
    {
        body_();
        return {};
    }

    std::function<void()> body_;
};

// Notes down what reaches it. Only its lock protects the notes, so ThreadSanitizer sees a call that
// is made without it.
class Recorder final : public FeedbackListener {
public:
    static constexpr char const* CHANNEL = "/var/run/test.fb";

    Recorder() : FeedbackListener(&mutex) {}

    ~Recorder()
    {
        Lock const lock(mutex);
        Event::Unsubscribe(ident_);
        Unregister();
    }

    using FeedbackListener::Register;
    using FeedbackListener::Unregister;

    template <auto METHOD>
    Event::Handler Bind()
    {
        return Event::Bind<METHOD>(*this, mutex);
    }

    template <auto METHOD>
    void Subscribe()
    {
        EXPECT_TRUE(Event::Subscribe(ident_, Bind<METHOD>()));
    }

    CString Ident() const override { return ident_; }

    unsigned OnFeedback(Feedback const& feedback) override
    {
        Note(Text(feedback.Type()));
        return HANDLED;
    }

    void OnKey(Event::DbKey const& event) { Note(Text(event.name)); }
    void OnDone(Event::TaskDone const& event) { Note("done " + std::to_string(event.TaskId())); }
    void OnUp(Event::ServiceUp const& event) { Note(Text(event.id) + " up"); }

    void OnDown(Event::ServiceDown const& event)
    {
        bool const failed = event.reason == Event::ServiceDown::ReasonT::FAILED;
        Note(Text(event.id) + (failed ? " failed" : " stopped"));
    }

    void Note(std::string const& note)
    {
        notes_.push_back(note);
        if (onNote) {
            onNote(note);
        }
    }

    // Waits until there are at least `count` notes, and takes all.
    std::vector<std::string> Take(size_t count = 0)
    {
        EXPECT_TRUE(Eventually([&] {
            Lock const lock(mutex);
            return notes_.size() >= count;
        }));
        Event::Flush();
        Lock const lock(mutex);
        return std::exchange(notes_, {});
    }

    Mutex mutex{20};
    std::function<void(std::string const&)> onNote;

private:
    std::string const ident_ = testing::PrintToString(static_cast<void*>(this));
    std::vector<std::string> notes_;
};

class Runtime : public testing::Test {
protected:
    static void RaiseKey(CString const& name)
    {
        auto event = std::make_unique<Event::DbKey>();
        EXPECT_TRUE(event->name.Assign(name));
        Event::Raise(std::move(event));
    }

    static void Send(std::string const& datagram)
    {
        Io::UnixDgramSocket socket(Recorder::CHANNEL);
        EXPECT_EQ(socket.Write(datagram), datagram.size()) << Text(socket.ErrorString());
    }

    // Waits until a thread of the host has set out to take `mutex` for a call.
    [[nodiscard]] static bool IsAwaited(Mutex const& mutex)
    {
        return Eventually([&mutex] { return Monitor().IsPinned(mutex); });
    }

    TemporaryRoot root;
    ManualClock clock;
    Core::Object core;
    Recorder recorder;
};
