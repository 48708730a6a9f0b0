#include "host/system/peripheral.h"

#include "host/log/status.h"
#include "host/values/new.h"

namespace Core::Peripheral {
namespace {

constexpr CString IDENT_ = "Core::Peripheral";

using Pressed = Event::Of<Event::Type::Button>;

} // namespace

bool Manager::Press(CString const& button)
{
    Lock const lock(mutex_);

    Button::BaseHandler const* const handler = Find_(button);
    auto event = New<Pressed>();
    if (handler == nullptr || event == nullptr) {
        return false;
    }
    Event::Raise(std::move(event), handler->delegate_.GetAddress());
    return true;
}

bool Manager::GetButtonNames(StringVector& names) const
{
    Lock const lock(mutex_);

    bool complete = true;
    handlers_.ForEach([&](Button::BaseHandler const& handler) {
        complete = complete && names.Append(handler.name_);
    });
    return complete;
}

Button::BaseHandler const* Manager::Find_(CString const& name) const
{
    return handlers_.FindIf([&](Button::BaseHandler const& each) { return each.name_ == name; });
}

namespace Button {

BaseHandler::BaseHandler(Manager& manager, char const* name, char const* description,
                         Mutex const& lock)
    : manager_(manager),
      name_(name),
      description_(description),
      delegate_({Pressed::TYPE, this, &lock, Deliver_})
{
    Lock const registry(manager_.mutex_);
    initialized_ = manager_.Find_(name_) == nullptr;
    if (initialized_) {
        manager_.handlers_.Append(*this);
    }
}

BaseHandler::~BaseHandler()
{
    Lock const registry(manager_.mutex_);
    manager_.handlers_.Remove(*this);
}

bool BaseHandler::Initialized() const
{
    return initialized_;
}

void BaseHandler::Deliver_(void* handler, Event::Base const&)
{
    auto& self = *static_cast<BaseHandler*>(handler);
    bool on = false;
    if (self.OnPress(1, on)) {
        Log(IDENT_, Level::INFORMATION, "%1: %2", self.description_, on ? "on" : "off");
    }
}

} // namespace Button
} // namespace Core::Peripheral
