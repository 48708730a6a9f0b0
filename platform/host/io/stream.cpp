/*
 * Gives streams a sticky first error and builds the reading of lines, exact sizes and whole texts
 * on one virtual Fill. Line and whole-text reading go through buffer_, with unread_ as the part
 * not yet handed out; Read serves that rest first, so the ways of reading can be mixed without
 * losing bytes.
 */
#include "host/io/stream.h"

#include "host/values/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Io {
namespace {

constexpr size_t LONGEST_CHARACTER_ = 4;

CString FirstCharacters_(CString const& text, size_t count)
{
    // A character takes at least one byte, so a text of no more than `count` bytes needs no
    // decoding.
    if (text.Length() <= count) {
        return text;
    }
    size_t length = 0;
    for (; count > 0 && length < text.Length(); --count) {
        length += Utf8::Decode(text.Sub(length)).length;
    }
    return text.Sub(0, length);
}

} // namespace

CString ErrorString(int error)
{
    return error == ENOMEM ? "out of memory" : std::strerror(error);
}

Stateful::~Stateful() = default;

CString Stateful::ErrorString() const
{
    return Io::ErrorString(error_);
}

bool Stateful::Fail(int error)
{
    if (Good()) {
        error_ = error != 0 ? error : EIO;
    }
    return false;
}

OStream& OStream::operator<<(Piece const& piece)
{
    Piece::Digits digits;
    Write(piece.Text(digits));
    return *this;
}

size_t IStream::Read(char* data, size_t size)
{
    if (!Good() || size == 0) {
        return 0;
    }
    if (unread_.Empty()) {
        // With nothing buffered the bytes go straight to the caller, past buffer_.
        return Fill(data, size);
    }
    size_t const taken = unread_.View().copy(data, size);
    unread_ = unread_.Sub(taken);
    return taken;
}

bool IStream::ReadExactly(char* data, size_t size)
{
    for (size_t done = 0; done < size;) {
        size_t const got = Read(data + done, size - done);
        if (got == 0) {
            return Fail(ENODATA);
        }
        done += got;
    }
    return Good();
}

bool IStream::ReadLine(String& line, size_t limit)
{
    // Allows 4 bytes for each character, so a limit of 10 keeps 40 bytes; the min prevents an
    // overflow of the product.
    size_t const byteLimit = std::min(limit, SIZE_MAX / LONGEST_CHARACTER_) * LONGEST_CHARACTER_;
    size_t seen = 0;
    size_t length = 0; // of what was seen, without the CRs at its end
    bool ended = false;

    line.Clear();
    while (!ended && !Buffered_().Empty()) {
        CString const part = unread_.Before('\n');
        ended = part.Length() < unread_.Length();
        unread_ = unread_.Sub(part.Length() + 1);

        // CRs may be split from their LF by a refill: "ab\r" and then "\n" leave length at 2,
        // whereas "ab\r" and then "c\n" raise it to 4 and keep the CR.
        if (size_t const last = part.View().find_last_not_of('\r'); last != CString::NOT_FOUND) {
            length = seen + last + 1;
        }
        seen += part.Length();
        if (!line.Append(part.Sub(0, byteLimit - line.Length()))) {
            return Fail(ENOMEM);
        }
    }
    // A last line without LF still counts if it had any byte.
    if (!Good() || (!ended && seen == 0)) {
        return false;
    }
    CString const kept = FirstCharacters_(line.View().Sub(0, length), limit);
    return kept.Length() == line.Length() || line.Assign(kept) || Fail(ENOMEM);
}

bool IStream::ReadAll(String& text, size_t limit)
{
    text.Clear();
    for (; !Buffered_().Empty(); unread_ = {}) {
        // Subtracting cannot wrap, as text stays within `limit`, while a sum might.
        if (unread_.Length() > limit - text.Length()) {
            return Fail(EFBIG);
        }
        if (!text.Append(unread_)) {
            return Fail(ENOMEM);
        }
    }
    return Good();
}

CString IStream::Buffered_()
{
    if (!Good()) {
        unread_ = {};
    } else if (unread_.Empty()) {
        unread_ = {buffer_, Fill(buffer_, sizeof buffer_)};
    }
    return unread_;
}

bool StringStream::Write(CString const& data)
{
    if (data.Length() > limit_ - text_.Length()) {
        return Fail(EFBIG);
    }
    return Good() && (text_.Append(data) || Fail(ENOMEM));
}

} // namespace Io
