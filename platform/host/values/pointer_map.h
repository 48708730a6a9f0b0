#pragma once

#include "host/values/new.h"
#include "host/values/pointer_vector.h"

// Objects by name, yielded in the order of their names. Meant for a handful: lookups are linear.
template <class T>
class AutoPMap {
public:
    struct Entry {
        template <class... Args>
        explicit Entry(Args const&... args) : value(args...)
        {}

        String key;
        T value;
    };

    // Makes an object from `args` under a key that is not in the map yet. Null without memory.
    template <class... Args>
    [[nodiscard]] T* Insert(CString const& key, Args const&... args)
    {
        auto entry = New<Entry>(args...);
        if (entry == nullptr || !entry->key.Assign(key)) {
            return nullptr;
        }
        size_t index = 0;
        while (index < entries_.Size() && entries_[index].key < key) {
            ++index;
        }
        Entry* const stored = entries_.Insert(index, std::move(entry));
        return stored != nullptr ? &stored->value : nullptr;
    }

    T const* Find(CString const& key) const
    {
        Entry const* const entry = FindEntry_(key);
        return entry != nullptr ? &entry->value : nullptr;
    }

    T* Find(CString const& key) { return const_cast<T*>(std::as_const(*this).Find(key)); }
    bool Has(CString const& key) const { return FindEntry_(key) != nullptr; }
    bool Remove(CString const& key) { return entries_.Remove(FindEntry_(key)); }
    void Clear() { entries_.Clear(); }

    template <class Predicate>
    void RemoveIf(Predicate matches)
    {
        entries_.RemoveIf(matches);
    }

    bool Empty() const { return entries_.Empty(); }
    size_t Size() const { return entries_.Size(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    Entry const* FindEntry_(CString const& key) const
    {
        return entries_.FindIf([&key](Entry const& entry) { return entry.key == key; });
    }

    AutoPVector<Entry> entries_;
};
