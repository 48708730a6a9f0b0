#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

class StringVector;

// A view of text that somebody else owns. It is not NUL-terminated, and no operation on it fails:
// positions beyond the end are clamped.
class CString {
public:
    static constexpr size_t NOT_FOUND = std::string_view::npos;

    constexpr CString() = default;
    constexpr CString(char const* text) : view_(text != nullptr ? text : "") {}
    constexpr CString(char const* text, size_t length) : view_(text, length) {}
    constexpr CString(std::string_view text) : view_(text) {}
    CString(std::string const& text) : view_(text) {}

    static constexpr CString Nil() { return {}; }

    constexpr bool Empty() const { return view_.empty(); }
    constexpr size_t Length() const { return view_.size(); } // in bytes
    size_t Characters() const; // in UTF-8 characters; a byte that belongs to none counts as one
    constexpr char const* Data() const { return view_.data(); }
    constexpr std::string_view View() const { return view_; }
    constexpr char operator[](size_t index) const { return view_[index]; }
    constexpr char const* begin() const { return view_.begin(); }
    constexpr char const* end() const { return view_.end(); }

    CString Sub(size_t start, size_t length = NOT_FOUND) const;
    CString Before(char separator) const; // up to the first one; everything when there is none
    CString After(char separator) const;  // behind the first one; nothing when there is none

    size_t Find(CString const& part) const;
    size_t FindNoCase(CString const& part) const;
    size_t FindAnyOf(CString const& characters) const;
    size_t FindLast(char character) const;
    bool Contains(CString const& part) const { return Find(part) != NOT_FOUND; }
    bool StartsWith(CString const& prefix) const;
    bool EndsWith(CString const& suffix) const;
    bool EqualsNoCase(CString const& other) const;
    bool ConsistsOf(CString const& characters) const; // true for the empty text
    bool HasControl() const;                          // a byte below 0x20, or 0x7F

    // Replaces `pieces` by the text between the separators, empty pieces included. Separator 0
    // splits into words instead: at runs of blanks, without empty pieces.
    [[nodiscard]] bool Split(char separator, StringVector& pieces) const;

private:
    std::string_view view_ = "";
};

bool operator==(CString const& left, CString const& right);
std::strong_ordering operator<=>(CString const& left, CString const& right);

// ASCII classes that, unlike <cctype>, ignore the locale and take any char.
constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsAlphanumeric(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}
