#pragma once

#include "host/values/string.h"

#include <cstddef>

namespace Io {

CString ErrorString(int error); // of an errno value

// The first error sticks, and makes every later operation fail, so a writer checks once at its end.
class Stateful {
public:
    Stateful() = default;
    Stateful(Stateful const&) = delete;
    Stateful& operator=(Stateful const&) = delete;
    virtual ~Stateful();

    bool Good() const { return error_ == 0; }
    CString ErrorString() const;

protected:
    bool Fail(int error); // an errno value; returns false

private:
    int error_ = 0;
};

constexpr char const* Endl = "\n";

class OStream : public virtual Stateful {
public:
    virtual bool Write(CString const& data) = 0; // all of it

    OStream& operator<<(Piece const& piece);
};

class IStream : public virtual Stateful {
public:
    // Up to `size` bytes. 0 at the end, and after an error; Good tells which.
    size_t Read(char* data, size_t size);

    // Exactly `size` bytes; an earlier end is an error.
    [[nodiscard]] bool ReadExactly(char* data, size_t size);

    // The next line without its LF and the CRs before that. It is cut at `limit` characters and its
    // rest is skipped. False at the end, and after an error; Good tells which.
    [[nodiscard]] bool ReadLine(String& line, size_t limit);

    // Everything up to the end; more than `limit` bytes is an error.
    [[nodiscard]] bool ReadAll(String& text, size_t limit);

protected:
    // Waits for some bytes. 0 at the end, or after calling Fail.
    virtual size_t Fill(char* data, size_t size) = 0;

private:
    CString Buffered_(); // fills the buffer when it is empty; nothing at the end or after an error

    char buffer_[4096];
    CString unread_; // of buffer_
};

class Stream : public IStream, public OStream {};

// Collects what is written; more than `limit` bytes is an error.
class StringStream final : public OStream {
public:
    explicit StringStream(size_t limit = SIZE_MAX) : limit_(limit) {}

    bool Write(CString const& data) override;
    CString Text() const { return text_; }

private:
    String text_;
    size_t limit_;
};

} // namespace Io
