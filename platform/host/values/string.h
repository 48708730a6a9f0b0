#pragma once

#include "host/values/cstring.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>

// One argument of a message, a concatenation or a stream: a text, or a number to write in decimal.
// Like CString it owns nothing, so it is only for passing down.
class Piece {
public:
    using Digits = char[24];

    constexpr Piece(CString const& text) : text_(text.Data()), value_(text.Length()) {}
    constexpr Piece(char const* text) : Piece(CString(text)) {}
    Piece(std::string const& text) : Piece(CString(text)) {}
    Piece(class String const& text);

    template <std::integral T>
    constexpr Piece(T number) : value_(static_cast<uint64_t>(number)), signed_(T(-1) < T(0))
    {
        static_assert(!std::same_as<T, bool> && !std::same_as<T, char>, "write it as a text");
    }

    // The piece as text; a number is rendered into `digits`.
    CString Text(Digits& digits) const;

private:
    char const* text_ = nullptr; // null for a number
    uint64_t value_;             // the text's length, or the number
    bool signed_ = false;
};

using Pieces = std::initializer_list<Piece>;

// An owning text. Whatever may allocate says whether it did, and leaves the text as it was when it
// did not; that is why there is no copy constructor. Arguments may be views of the text itself.
class String {
public:
    String() = default;
    String(String&&) = default;
    String& operator=(String&&) = default;

    // Replaces the text by its arguments, one behind the other.
    template <class... Args>
    [[nodiscard]] bool Concat(Args const&... args)
    {
        return Write_(0, {Piece(args)...});
    }

    template <class... Args>
    [[nodiscard]] bool Append(Args const&... args)
    {
        return Write_(Length(), {Piece(args)...});
    }

    [[nodiscard]] bool Assign(CString const& text);
    void Clear() { text_.clear(); }
    void ReplaceIf(bool (*unwanted)(char), char replacement);

    bool Empty() const { return text_.empty(); }
    size_t Length() const { return text_.size(); }
    char const* CStr() const { return text_.c_str(); }
    CString View() const { return text_; }
    operator CString() const { return text_; }

private:
    bool Write_(size_t keep, Pieces pieces);

    std::string text_;
};
