#pragma once

#include "host/values/string.h"

#include <span>
#include <vector>

// A constant table of texts, such as the values that a setting may take.
using StringTable = std::span<CString const>;

// The position of `text` in `table`, or CString::NOT_FOUND.
size_t IndexOf(StringTable table, CString const& text);

// Appends the texts of `table` to `joined`, with `separator` between them.
[[nodiscard]] bool Join(StringTable table, CString const& separator, String& joined);

class StringVector {
public:
    StringVector();
    StringVector(StringVector&&) noexcept;
    StringVector& operator=(StringVector&&) noexcept;
    ~StringVector();

    [[nodiscard]] bool Append(Piece const& item);
    [[nodiscard]] bool AppendAll(StringTable items); // all of them or none
    [[nodiscard]] bool AppendAll(std::initializer_list<CString> items);
    void Clear();

    bool Empty() const { return items_.empty(); }
    size_t Size() const { return items_.size(); }
    bool Contains(CString const& text) const;
    CString operator[](size_t index) const; // empty beyond the end
    String const* begin() const { return items_.data(); }
    String const* end() const { return items_.data() + items_.size(); }

private:
    std::vector<String> items_;
};
