#include "host/values/string.h"

#include "host/values/try.h"

#include <algorithm>
#include <charconv>

Piece::Piece(String const& text) : Piece(text.View()) {}

CString Piece::Text(Digits& digits) const
{
    if (text_ != nullptr) {
        return {text_, static_cast<size_t>(value_)};
    }
    auto const written = signed_
                             ? std::to_chars(digits, std::end(digits), static_cast<int64_t>(value_))
                             : std::to_chars(digits, std::end(digits), value_);
    return {digits, static_cast<size_t>(written.ptr - digits)};
}

bool String::Assign(CString const& text)
{
    return Try([&] { text_.assign(text.View()); });
}

void String::ReplaceIf(bool (*unwanted)(char), char replacement)
{
    std::replace_if(text_.begin(), text_.end(), unwanted, replacement);
}

bool String::Write_(size_t keep, Pieces pieces)
{
    Piece::Digits digits;
    size_t length = keep;
    for (Piece const& piece : pieces) {
        length += piece.Text(digits).Length();
    }

    // A piece may view this very text, so the old bytes stay in place until all are copied.
    bool const inPlace = keep == text_.size() && length <= text_.capacity();
    std::string fresh;
    std::string& target = inPlace ? text_ : fresh;
    if (!inPlace) {
        if (!Try([&] { fresh.reserve(std::max(length, 2 * keep)); })) {
            return false;
        }
        fresh.append(text_, 0, keep);
    }
    for (Piece const& piece : pieces) {
        target.append(piece.Text(digits).View());
    }
    if (!inPlace) {
        text_.swap(fresh);
    }
    return true;
}
