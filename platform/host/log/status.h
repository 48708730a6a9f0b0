#pragma once

#include "host/values/string.h"

#include <cstdint>
#include <optional>
#include <vector>

enum class Level { INFORMATION, NOTICE, WARNING, ERROR };

// The result of an operation. The two top bits are its level; the upper half says whose code it is
// (0x0FFF done, 0xCFFD failure and 0xCFFE out of memory are everybody's); the lower half is the
// operation's own number.
class [[nodiscard]] ReturnT {
public:
    constexpr ReturnT() = default;
    constexpr explicit ReturnT(uint32_t code) : code_(code) {}

    constexpr uint32_t Code() const { return code_; }
    constexpr Level GetLevel() const { return static_cast<Level>(code_ >> 30); }
    constexpr bool Failed() const { return GetLevel() >= Level::WARNING; }
    constexpr bool operator==(ReturnT const&) const = default;

    // Says, where a result is dropped, that its message is all that anybody needs of it.
    constexpr void Ignore() const {}

private:
    uint32_t code_ = 0x0FFF0000;
};

// What one request or task has reported, kept for whoever waits for its outcome.
class Status {
public:
    struct Message {
        Level level;
        uint32_t code; // 0 for a message without one
        CString source;
        CString text;
    };

    bool Failed() const { return failed_; } // whether anything reported was a warning or an error
    size_t Size() const;
    Message operator[](size_t index) const;

    // Neither logs anything.
    void Add(Message const& message);
    void Load(Status const& other); // adds its messages

private:
    struct Entry {
        Level level;
        uint32_t code;
        String source;
        String text;
    };

    std::vector<Entry> entries_;
    std::optional<Message> lost_; // stands, last, for the messages that found no memory
    bool failed_ = false;
};

// While it lives, the calling thread reports into `status`; with null, only into the log. The
// latter is for a step whose failure does not fail the operation around it.
class StatusScope {
public:
    explicit StatusScope(Status* status);
    StatusScope(StatusScope const&) = delete;
    StatusScope& operator=(StatusScope const&) = delete;
    ~StatusScope();

    static Status* Current(); // null when nobody waits for this thread's outcome

private:
    Status* previous_;
};

namespace Logger {

// Opens the log at a router path. Once it exceeds 1 MiB it moves to "<path>.1" and starts afresh.
[[nodiscard]] bool Open(CString const& path);
void Close();

enum class Audience { LOG, LOG_AND_CALLER };

// The one function behind Log and StatusLog. It needs no allocation to succeed.
void Write(Audience audience, CString const& source, Level level, uint32_t code, char const* format,
           Pieces arguments);

} // namespace Logger

// Reports a result, to the log and to whoever waits for this thread, and returns it. In the format
// %1 to %9 stand for the arguments. Information without a text is written nowhere; a failure
// without one gets a stock text.
ReturnT StatusLog(CString const& source, uint32_t code);

template <class... Args>
ReturnT StatusLog(CString const& source, uint32_t code, char const* format, Args const&... args)
{
    Logger::Write(Logger::Audience::LOG_AND_CALLER, source, ReturnT(code).GetLevel(), code, format,
                  {Piece(args)...});
    return ReturnT(code);
}

// The same for an operation that has no code to return.
template <class... Args>
void StatusLog(CString const& source, Level level, char const* format, Args const&... args)
{
    Logger::Write(Logger::Audience::LOG_AND_CALLER, source, level, 0, format, {Piece(args)...});
}

// Writes to the log only.
void Log(CString const& source, uint32_t code);

template <class... Args>
void Log(CString const& source, uint32_t code, char const* format, Args const&... args)
{
    Logger::Write(Logger::Audience::LOG, source, ReturnT(code).GetLevel(), code, format,
                  {Piece(args)...});
}

template <class... Args>
void Log(CString const& source, Level level, char const* format, Args const&... args)
{
    Logger::Write(Logger::Audience::LOG, source, level, 0, format, {Piece(args)...});
}
