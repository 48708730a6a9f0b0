#include "host/system/dashboard.h"

#include "host/event/events.h"
#include "host/log/status.h"
#include "host/values/new.h"

namespace Core {
namespace {

constexpr CString IDENT_ = "Core::Dashboard";

} // namespace

Dashboard::KeyHolder::KeyHolder(Dashboard& dashboard, CString const& owner)
    : dashboard_(dashboard), owner_(owner)
{}

Dashboard::KeyHolder::~KeyHolder()
{
    std::lock_guard const lock(dashboard_.mutex_);
    dashboard_.keys_.RemoveIf([this](Key const& key) { return key.holder == this; });
}

bool Dashboard::KeyHolder::RegisterKey(CString const& key, int32_t value)
{
    std::lock_guard const lock(dashboard_.mutex_);

    AutoPVector<Key>& keys = dashboard_.keys_;
    size_t index = 0;
    while (index < keys.Size() && keys[index].name < key) {
        ++index;
    }
    if (index < keys.Size() && keys[index].name == key) {
        Log(IDENT_, Level::ERROR, "%1 asks for the key %2, which is taken", owner_, key);
        return false;
    }
    return keys.Insert(index, New<Key>(Key{key, this, value})) != nullptr;
}

bool Dashboard::KeyHolder::SetKey(CString const& key, int32_t value)
{
    std::lock_guard const lock(dashboard_.mutex_);

    Key* const held = dashboard_.keys_.FindIf(
        [&](Key const& each) { return each.holder == this && each.name == key; });
    if (held == nullptr || held->value == value) {
        return held != nullptr;
    }

    auto event = New<Event::DbKey>();
    if (event == nullptr || !event->name.Assign(key)) {
        Log(IDENT_, 0xCFFE0020);
        return false;
    }
    event->value = held->value = value;
    Event::Raise(std::move(event)); // under the lock, so that the last event has the last value
    return true;
}

void Dashboard::Print(Io::OStream& out) const
{
    // `out` may block, and nobody who sets a key is to wait for that.
    Io::StringStream text;
    {
        std::lock_guard const lock(mutex_);
        for (Key const& key : keys_) {
            text << key.name << " " << key.value << Io::Endl;
        }
    }
    if (text.Good()) {
        out << text.Text();
    } else {
        StatusLog(IDENT_, 0xCFFE0021).Ignore();
    }
}

} // namespace Core
