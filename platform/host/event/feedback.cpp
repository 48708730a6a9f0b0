#include "host/event/feedback.h"

#include "host/event/dispatcher.h"
#include "host/io/socket.h"
#include "host/values/new.h"

#include <sys/socket.h>

namespace {

constexpr CString IDENT_ = "Feedback";

// More than a socket's queue holds, so that a sender that never pauses cannot keep the lock.
constexpr unsigned MAX_BATCH_ = 4096;

struct Message : Event::Of<Event::Type::Feedback> {
    Feedback feedback;
};

std::mutex channelsLock_;
constinit IntrusiveList<FeedbackChannel> channels_; // owned; guarded by channelsLock_
char datagram_[64 * 1024];                          // guarded by channelsLock_

} // namespace

// A socket and the thread that empties it, which never waits for a handler.
class FeedbackChannel final : public Linked<FeedbackChannel>, private Thread {
public:
    explicit FeedbackChannel(CString const& path) : Thread("feedback"), socket(path)
    {
        if (!socket.Good()) {
            Log(IDENT_, Level::ERROR, "unable to listen on \"%1\": %2", path, socket.ErrorString());
            return;
        }
        initialized_ = name.Assign(path) && Start();
    }

    ~FeedbackChannel() override { Stop(); }

    bool Initialized() const { return initialized_; }

    // Under channelsLock_.
    void Drain() const
    {
        for (unsigned count = 0; count < MAX_BATCH_; ++count) {
            ssize_t const size = recv(socket.Fd(), datagram_, sizeof datagram_, MSG_TRUNC);
            if (size < 0) {
                return;
            }
            Queue_(static_cast<size_t>(size));
        }
    }

    Event::Address const address = Event::NewAddress();
    String name;
    Io::UnixDgramReceiver socket;
    unsigned listeners = 0; // guarded by channelsLock_

private:
    ReturnT Run() override
    {
        while (WaitFor(socket.Fd(), POLLIN, Time::NEVER) == Waited::READY) {
            std::lock_guard const lock(channelsLock_);
            Drain();
        }
        return {};
    }

    void Queue_(size_t size) const
    {
        if (size > sizeof datagram_) {
            Log(IDENT_, Level::WARNING, "dropped a message of %1 bytes on \"%2\"", size, name);
            return;
        }
        auto message = New<Message>();
        if (message == nullptr || !message->feedback.Parse(name, {datagram_, size})) {
            Log(IDENT_, 0xCFFE0001, "out of memory, dropped a message on \"%1\"", name);
            return;
        }
        Event::Raise(std::move(message), address);
    }

    bool initialized_ = false;
};

Event::FeedbackBarrier::FeedbackBarrier() : guard_(channelsLock_)
{
    channels_.ForEach([](FeedbackChannel const& channel) { channel.Drain(); });
}

bool Feedback::Parse(CString const& channel, CString const& datagram)
{
    arguments_.Clear();
    fields_.Clear();
    for (CString rest = datagram; !rest.Empty(); rest = rest.After('\0')) {
        CString const item = rest.Before('\0');
        if (!(item.Contains("=") ? fields_.Set(item.Before('='), item.After('='))
                                 : arguments_.Append(item))) {
            return false;
        }
    }
    return from_.Assign(channel);
}

FeedbackListener::FeedbackListener(Mutex const* lock) : lock_(lock) {}

FeedbackListener::~FeedbackListener()
{
    Unregister();
}

bool FeedbackListener::Register(CString const& channel)
{
    Unregister();

    std::lock_guard const lock(channelsLock_);
    channel_ = channels_.FindIf([&](FeedbackChannel const& each) { return each.name == channel; });
    if (channel_ == nullptr) {
        channel_ = New<FeedbackChannel>(channel).release();
        if (channel_ == nullptr) {
            return false;
        }
        channels_.Append(*channel_);
    }
    ++channel_->listeners;
    delegate_.emplace(Event::Handler{Message::TYPE, this, lock_, Deliver_}, channel_->address);
    return true;
}

void FeedbackListener::Unregister()
{
    // Outlives the guard: the channel's thread may need the lock in order to end.
    std::unique_ptr<FeedbackChannel> unused;
    std::lock_guard const lock(channelsLock_);

    delegate_.reset();
    if (channel_ != nullptr && --channel_->listeners == 0) {
        unused.reset(channel_);
        unused->socket.Unlink();
        channels_.Remove(*unused);
    }
    channel_ = nullptr;
}

void FeedbackListener::Deliver_(void* listener, Event::Base const& event)
{
    auto& self = *static_cast<FeedbackListener*>(listener);
    Feedback const& feedback = static_cast<Message const&>(event).feedback;
    if (self.OnFeedback(feedback) != HANDLED) {
        Log(IDENT_, Level::WARNING, "%1 failed to handle a message of type \"%2\"", self.Ident(),
            feedback.Type());
    }
}
