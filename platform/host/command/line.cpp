#include "host/command/line.h"

#include "host/values/integer.h"
#include "host/values/try.h"
#include "host/values/utf8.h"

#include <algorithm>
#include <charconv>

namespace Command {
namespace {

bool IsBlank_(char c)
{
    return c == ' ' || c == '\t';
}

bool IsOption_(CString const& text)
{
    return text.StartsWith("@") && text.Contains("=");
}

// Reads what stands behind a backslash.
bool Unescape_(char const*& at, char const* end, char& meant)
{
    if (at != end && (*at == '"' || *at == '\\')) {
        meant = *at++;
        return true;
    }
    unsigned char byte = 0;
    if (end - at < 3 || *at != 'x' || std::from_chars(at + 1, at + 3, byte, 16).ptr != at + 3) {
        return false;
    }
    meant = static_cast<char>(byte);
    at += 3;
    return true;
}

// The length of the character that `text` starts with; 0 when that byte needs an escape.
size_t PlainLength_(CString const& text)
{
    auto const [code, length] = Utf8::Decode(text);
    bool const control = code < 0x20 || (code >= 0x7F && code < 0xA0);
    return control || code == Utf8::INVALID || code == '"' || code == '\\' ? 0 : length;
}

bool NeedsQuotes_(CString const& value)
{
    for (size_t at = 0, length = 0; at < value.Length(); at += length) {
        length = PlainLength_(value.Sub(at));
        if (length == 0 || value[at] == ' ') {
            return true;
        }
    }
    return value.Empty() || value == "no" || value == "?" || value[0] == '!' || IsOption_(value);
}

// Hands `value` as Line reads it back, piece by piece, to `take`, and says whether each was taken.
template <class Take>
bool SpellWord_(CString const& value, bool alwaysQuoted, Take const& take)
{
    if (!alwaysQuoted && !NeedsQuotes_(value)) {
        return take(value);
    }

    bool good = take("\"");
    for (CString rest = value; good && !rest.Empty();) {
        size_t const length = PlainLength_(rest);
        if (length != 0) {
            good = take(rest.Sub(0, length));
        } else if (rest[0] == '"' || rest[0] == '\\') {
            good = take("\\") && take(rest.Sub(0, 1));
        } else {
            HexString const hex(uint16_t{static_cast<unsigned char>(rest[0])});
            good = take("\\x") && take(hex.View().Sub(2));
        }
        rest = rest.Sub(std::max<size_t>(length, 1));
    }
    return good && take("\"");
}

} // namespace

bool Line::Parse(CString const& text)
{
    words_ = options_ = {};
    all_.clear();
    if (text.Length() > MAX_LENGTH) {
        StatusLog(IDENT, Level::ERROR, "the line is longer than %1 bytes", MAX_LENGTH);
        return false;
    }

    char const* fault = nullptr;
    if (!Try([&] {
            buffer_.assign(text.View());
            fault = Split_();
        })) {
        StatusLog(IDENT, 0xCFFE0101).Ignore();
        return false;
    }
    if (fault != nullptr) {
        StatusLog(IDENT, Level::ERROR, fault);
        return false;
    }

    Words rest = all_;
    no_ = !rest.empty() && rest.front().IsBare("no");
    help_ = !rest.empty() && rest.back().IsBare("?");
    rest = rest.first(rest.size() - help_).subspan(no_);

    size_t count = rest.size();
    while (count > 0 && !rest[count - 1].quoted && IsOption_(rest[count - 1].text)) {
        --count;
    }
    words_ = rest.first(count);
    options_ = rest.subspan(count);
    return true;
}

// A word is never longer than its spelling, so it is decoded in place.
char const* Line::Split_()
{
    char* out = buffer_.data();
    char const* const end = out + buffer_.size();
    char const* at = std::find_if_not(buffer_.c_str(), end, IsBlank_);
    if (at != end && *at == '!') {
        return nullptr;
    }

    for (; at != end; at = std::find_if_not(at, end, IsBlank_)) {
        char const* const start = out;
        bool quoted = false;
        bool open = false;
        while (at != end && (open || !IsBlank_(*at))) {
            char c = *at++;
            if (c == '"') {
                quoted = true;
                open = !open;
                continue;
            }
            if (open && c == '\\' && !Unescape_(at, end, c)) {
                return R"(a backslash inside quotes must begin \", \\ or \xNN)";
            }
            *out++ = c;
        }
        if (open) {
            return "unterminated quote";
        }
        all_.push_back({{start, static_cast<size_t>(out - start)}, quoted});
    }
    return nullptr;
}

bool AppendWord(String& line, CString const& value, bool alwaysQuoted)
{
    return SpellWord_(value, alwaysQuoted,
                      [&](CString const& piece) { return line.Append(piece); });
}

size_t WordLength(CString const& value, bool alwaysQuoted)
{
    size_t length = 0;
    static_cast<void>(SpellWord_(value, alwaysQuoted, [&](CString const& piece) {
        length += piece.Length();
        return true;
    }));
    return length;
}

} // namespace Command
