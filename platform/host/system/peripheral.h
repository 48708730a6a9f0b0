#pragma once

#include "host/event/event.h"
#include "host/system/singleton.h"
#include "host/thread/mutex.h"
#include "host/values/intrusive_list.h"
#include "host/values/string_vector.h"

namespace Core::Peripheral {

namespace Button {
class BaseHandler;
}

// The router's buttons.
class Manager : public Singleton<Manager> {
public:
    // Queues the press like an event. False when no handler has that name.
    [[nodiscard]] bool Press(CString const& button);
    [[nodiscard]] bool GetButtonNames(StringVector& names) const;

private:
    friend class Button::BaseHandler;

    Button::BaseHandler const* Find_(CString const& name) const;

    Mutex mutex_{Mutex::INNERMOST};
    IntrusiveList<Button::BaseHandler> handlers_; // guarded by mutex_
};

namespace Button {

// Is called for each press, in the one order of events, with its owner's lock held. It is
// registered from its construction to its destruction, which is as safe as Event::Unsubscribe.
class BaseHandler : public Linked<BaseHandler> {
public:
    BaseHandler(Manager& manager, char const* name, char const* description, Mutex const& lock);
    BaseHandler(BaseHandler const&) = delete;
    BaseHandler& operator=(BaseHandler const&) = delete;
    virtual ~BaseHandler();

    bool Initialized() const;

protected:
    // Says whether the press was acted on and, if so, whether what it toggles is now on.
    virtual bool OnPress(unsigned char clicks, bool& on) = 0;

private:
    friend class Peripheral::Manager;

    static void Deliver_(void* handler, Event::Base const& event);

    Manager& manager_;
    CString const name_;
    CString const description_;
    bool initialized_ = false; // false when the name is taken
    Event::Delegate delegate_;
};

template <class Owner>
class Handler final : public BaseHandler {
public:
    using Method = bool (Owner::*)(unsigned char, bool&);

    Handler(Manager& manager, char const* name, char const* description, Mutex const& lock,
            Owner& owner, Method method)
        : BaseHandler(manager, name, description, lock), owner_(owner), method_(method)
    {}

private:
    bool OnPress(unsigned char clicks, bool& on) override { return (owner_.*method_)(clicks, on); }

    Owner& owner_;
    Method method_;
};

} // namespace Button
} // namespace Core::Peripheral
