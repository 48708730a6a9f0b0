#include "host/values/string_map.h"

#include "host/values/try.h"

#include <algorithm>

namespace {

template <class Entries>
auto LowerBound_(Entries& entries, CString const& key)
{
    return std::partition_point(entries.begin(), entries.end(), [&key](auto const& entry) {
        return entry.key.View().View() < key.View();
    });
}

} // namespace

StringMap::StringMap() = default;
StringMap::StringMap(StringMap&&) noexcept = default;
StringMap& StringMap::operator=(StringMap&&) noexcept = default;
StringMap::~StringMap() = default;

bool StringMap::Set(CString const& key, Piece const& value)
{
    auto const at = LowerBound_(entries_, key);
    if (at != entries_.end() && at->key == key) {
        return at->value.Concat(value);
    }
    Entry entry;
    return entry.key.Assign(key) && entry.value.Concat(value) &&
           Try([&] { entries_.insert(at, std::move(entry)); });
}

bool StringMap::Assign(StringMap const& other)
{
    StringMap copy;
    for (auto const& [key, value] : other) {
        if (!copy.Set(key, value)) {
            return false;
        }
    }
    *this = std::move(copy);
    return true;
}

bool StringMap::Remove(CString const& key)
{
    auto const at = LowerBound_(entries_, key);
    if (at == entries_.end() || at->key != key) {
        return false;
    }
    entries_.erase(at);
    return true;
}

void StringMap::Clear()
{
    entries_.clear();
}

String const* StringMap::Find(CString const& key) const
{
    auto const at = LowerBound_(entries_, key);
    return at != entries_.end() && at->key == key ? &at->value : nullptr;
}

CString StringMap::operator[](CString const& key) const
{
    String const* const value = Find(key);
    return value != nullptr ? value->View() : CString::Nil();
}
