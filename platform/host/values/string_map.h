#pragma once

#include "host/values/string.h"

#include <vector>

// Texts by name, yielded in the order of their names. Any change ends the life of the views and
// pointers taken from it.
class StringMap {
public:
    struct Entry {
        String key;
        String value;
    };

    StringMap();
    StringMap(StringMap&&) noexcept;
    StringMap& operator=(StringMap&&) noexcept;
    ~StringMap();

    // Both leave the map as it was when they fail. The arguments may be views into the map.
    [[nodiscard]] bool Set(CString const& key, Piece const& value);
    [[nodiscard]] bool Assign(StringMap const& other);
    bool Remove(CString const& key); // whether it was there
    void Clear();

    String const* Find(CString const& key) const; // null when absent
    CString operator[](CString const& key) const; // empty when absent
    bool Has(CString const& key) const { return Find(key) != nullptr; }
    Entry const* begin() const { return entries_.data(); }
    Entry const* end() const { return entries_.data() + entries_.size(); }

private:
    std::vector<Entry> entries_;
};
