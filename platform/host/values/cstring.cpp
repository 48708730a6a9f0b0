#include "host/values/cstring.h"

#include "host/values/string_vector.h"
#include "host/values/utf8.h"

#include <algorithm>

namespace {

char Lower_(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase_(char left, char right)
{
    return Lower_(left) == Lower_(right);
}

} // namespace

size_t CString::Characters() const
{
    size_t count = 0;
    for (size_t at = 0; at < Length(); ++count) {
        at += Utf8::Decode(Sub(at)).length;
    }
    return count;
}

CString CString::Sub(size_t start, size_t length) const
{
    return view_.substr(std::min(start, Length()), length);
}

CString CString::Before(char separator) const
{
    return Sub(0, view_.find(separator));
}

CString CString::After(char separator) const
{
    return Sub(Before(separator).Length() + 1);
}

size_t CString::Find(CString const& part) const
{
    return view_.find(part.view_);
}

size_t CString::FindNoCase(CString const& part) const
{
    char const* const found = std::search(begin(), end(), part.begin(), part.end(), SameNoCase_);
    return found == end() && !part.Empty() ? NOT_FOUND : static_cast<size_t>(found - begin());
}

size_t CString::FindAnyOf(CString const& characters) const
{
    return view_.find_first_of(characters.view_);
}

size_t CString::FindLast(char character) const
{
    return view_.rfind(character);
}

bool CString::StartsWith(CString const& prefix) const
{
    return view_.starts_with(prefix.view_);
}

bool CString::EndsWith(CString const& suffix) const
{
    return view_.ends_with(suffix.view_);
}

bool CString::EqualsNoCase(CString const& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end(), SameNoCase_);
}

bool CString::ConsistsOf(CString const& characters) const
{
    return view_.find_first_not_of(characters.view_) == NOT_FOUND;
}

bool CString::HasControl() const
{
    return std::any_of(begin(), end(), [](char c) { return IsControl(c); });
}

bool CString::Split(char separator, StringVector& pieces) const
{
    bool const words = separator == 0;

    pieces.Clear();
    for (size_t at = 0; at <= Length();) {
        CString const piece = Sub(at).Before(words ? ' ' : separator);
        if (!(words && piece.Empty()) && !pieces.Append(piece)) {
            return false;
        }
        at += piece.Length() + 1;
    }
    return true;
}

bool operator==(CString const& left, CString const& right)
{
    return left.View() == right.View();
}

std::strong_ordering operator<=>(CString const& left, CString const& right)
{
    return left.View() <=> right.View();
}
