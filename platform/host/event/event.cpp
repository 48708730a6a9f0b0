#include "host/event/event.h"

#include "host/event/dispatcher.h"
#include "host/values/new.h"

#include <cassert>

namespace Event {
namespace {

struct Subscription : Linked<Subscription> {
    Subscription(CString const& name, Handler const& handler)
        : ident(name), delegate(handler, SUBSCRIBERS)
    {}

    CString ident;
    Delegate delegate;
};

// All guarded by the monitor.
constinit IntrusiveList<Base> events_;                // owned
constinit IntrusiveList<Subscription> subscriptions_; // owned
constinit IntrusiveList<Delegate> delegates_;         // by rising serial number
uint64_t lastSerial_ = 0;
bool open_ = false;
bool delivering_ = false;

std::unique_ptr<Subscription> TakeSubscription_(CString const& ident)
{
    Monitor const monitor;
    return std::unique_ptr<Subscription>(
        subscriptions_.TakeIf([&ident](Subscription const& each) { return each.ident == ident; }));
}

} // namespace

Address NewAddress()
{
    Monitor const monitor;
    return ++lastSerial_;
}

Delegate::Delegate(Handler const& handler) : Delegate(handler, NewAddress()) {}

Delegate::Delegate(Handler const& handler, Address address) : handler_(handler), address_(address)
{
    Monitor const monitor;
    serial_ = ++lastSerial_;
    delegates_.Append(*this);
}

Delegate::~Delegate()
{
    Monitor const monitor;
    delegates_.Remove(*this);
}

bool Subscribe(CString const& ident, Handler const& handler)
{
    auto subscription = New<Subscription>(ident, handler);
    if (subscription == nullptr) {
        return false;
    }
    Monitor const monitor;
    subscriptions_.Append(*subscription.release());
    return true;
}

bool SubscribeAll(CString const& ident, std::span<Handler const> handlers)
{
    for (Handler const& handler : handlers) {
        if (!Subscribe(ident, handler)) {
            Unsubscribe(ident);
            return false;
        }
    }
    return true;
}

void Unsubscribe(CString const& ident)
{
    while (TakeSubscription_(ident) != nullptr) {
    }
}

void Raise(std::unique_ptr<Base> event)
{
    Raise(std::move(event), SUBSCRIBERS);
}

void Raise(std::unique_ptr<Base> event, Address acceptor)
{
    Monitor const monitor;
    if (open_) {
        event->acceptor_ = acceptor;
        events_.Append(*event.release());
        monitor.Notify(&events_);
    }
}

void Flush()
{
    {
        FeedbackBarrier const barrier;
    }
    Monitor monitor;
    while (!Dispatcher::IsIdle(monitor)) {
        monitor.Wait(&delivering_);
    }
}

Dispatcher::Dispatcher() : Thread("events")
{
    {
        Monitor const monitor;
        assert(!open_);
        open_ = true;
    }
    initialized_ = Start();
    if (!initialized_) {
        Close();
    }
}

Dispatcher::~Dispatcher()
{
    Close();
    Stop();
}

void Dispatcher::Close()
{
    Monitor monitor;
    open_ = false;
    while (Base* const event = events_.TakeFront()) {
        Monitor::Leave const leave(monitor);
        std::unique_ptr<Base> const dropped(event);
    }
    monitor.Notify(&events_);
    monitor.Notify(&delivering_);
    Interrupt();
}

bool Dispatcher::IsIdle(Monitor const&)
{
    return !open_ || (events_.Front() == nullptr && !delivering_);
}

ReturnT Dispatcher::Run()
{
    Monitor monitor;
    while (open_) {
        std::unique_ptr<Base> event(events_.TakeFront());
        delivering_ = event != nullptr;
        if (!delivering_) {
            monitor.Notify(&delivering_);
            monitor.Wait(&events_);
            continue;
        }

        void const* const served = event->acceptor_ != SUBSCRIBERS
                                       ? Deliver_(monitor, *event, event->acceptor_, nullptr)
                                       : nullptr;
        Deliver_(monitor, *event, SUBSCRIBERS, served);

        Monitor::Leave const leave(monitor);
        event.reset();
    }
    delivering_ = false;
    return {};
}

// Returns the last owner that got the event. Delegates come and go whenever the monitor is left, so
// the place in their list is kept as a serial number, never as a pointer.
void const* Dispatcher::Deliver_(Monitor& monitor, Base const& event, Address address,
                                 void const* servedOwner)
{
    uint64_t serial = 0;
    auto const isNext = [&](Delegate const& each) {
        return open_ && each.serial_ > serial && each.address_ == address &&
               each.handler_.type == event.GetType() && each.handler_.owner != servedOwner;
    };
    auto const isCurrent = [&](Delegate const& each) { return open_ && each.serial_ == serial; };

    void const* lastOwner = nullptr;
    while (Delegate const* const delegate = delegates_.FindIf(isNext)) {
        serial = delegate->serial_;
        Handler const handler = delegate->handler_;
        monitor.CallUnder(
            *handler.lock, [&] { return delegates_.FindIf(isCurrent) != nullptr; },
            [&] {
                handler.call(handler.owner, event);
                lastOwner = handler.owner;
            });
    }
    return lastOwner;
}

} // namespace Event
