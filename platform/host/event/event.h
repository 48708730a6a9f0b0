#pragma once

#include "host/thread/mutex.h"
#include "host/values/cstring.h"
#include "host/values/intrusive_list.h"

#include <cstdint>
#include <memory>
#include <span>

// Events and feedback share one queue. One thread delivers them in the order they arose, each
// handler under its owner's lock; raising an event never calls a handler.
namespace Event {

enum class Type {
    Button,
    DbKey,
    Device,
    Feedback,
    Fs,
    IfDestroyed,
    Internet,
    IpWan,
    QoviNotify,
    SaveConfiguration,
    Schedule,
    ServiceDown,
    ServiceUp,
    SystemReady,
    TaskDone,
    Usb,
};

// Names the delegates that an event is meant for. Unlike a pointer it may outlive them, as no
// address is given out twice.
using Address = uint64_t;

constexpr Address SUBSCRIBERS = 0;

Address NewAddress();

class Base : public Linked<Base> {
public:
    explicit Base(Type type) : type_(type) {}
    Base(Base const&) = delete;
    Base& operator=(Base const&) = delete;
    virtual ~Base() = default;

    Type GetType() const { return type_; }

private:
    friend class Dispatcher;
    friend void Raise(std::unique_ptr<Base> event, Address acceptor);

    Type type_;
    Address acceptor_ = SUBSCRIBERS;
};

template <Type KIND>
struct Of : Base {
    static constexpr Type TYPE = KIND;

    Of() : Base(KIND) {}
};

// A member function that takes one kind of event, with its object and the lock to call it under.
struct Handler {
    Type type;
    void* owner;
    Mutex const* lock;
    void (*call)(void* owner, Base const& event);
};

template <class Owner, class Kind>
Kind* KindOf(void (Owner::*)(Kind const&));

template <auto METHOD, class Owner>
Handler Bind(Owner& owner, Mutex const& lock)
{
    using Kind = std::remove_pointer_t<decltype(KindOf(METHOD))>;
    return {Kind::TYPE, &owner, &lock, [](void* object, Base const& event) {
                (static_cast<Owner*>(object)->*METHOD)(static_cast<Kind const&>(event));
            }};
}

// `ident` is a constant text that names the subscriber. Unsubscribe is safe under any lock: it does
// not wait, and no handler of `ident` starts afterwards, not even one already waiting for its lock.
[[nodiscard]] bool Subscribe(CString const& ident, Handler const& handler);
[[nodiscard]] bool SubscribeAll(CString const& ident, std::span<Handler const> handlers); // or none
void Unsubscribe(CString const& ident);

// The acceptor of one service's or task's events: it gets them without a subscription. An owner
// that is also subscribed to their type still gets each only once. Destroying it is like
// unsubscribing.
class Delegate : public Linked<Delegate> {
public:
    explicit Delegate(Handler const& handler);
    Delegate(Handler const& handler, Address address); // one of several that share the address
    Delegate(Delegate const&) = delete;
    Delegate& operator=(Delegate const&) = delete;
    ~Delegate();

    Address GetAddress() const { return address_; }

private:
    friend class Dispatcher;

    Handler const handler_;
    Address const address_;
    uint64_t serial_ = 0;
};

void Raise(std::unique_ptr<Base> event); // not null

// First for the delegates at `acceptor`, then for the subscribers.
void Raise(std::unique_ptr<Base> event, Address acceptor);

// Returns once everything raised or sent as feedback so far has been delivered, with whatever those
// handlers raised in turn. Not for handlers, nor for a caller that holds a Mutex.
void Flush();

} // namespace Event
