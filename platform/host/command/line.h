#pragma once

#include "host/io/stream.h"
#include "host/log/status.h"

#include <span>
#include <string>
#include <vector>

namespace Command {

constexpr CString IDENT = "Console"; // the source of the framework's own messages

struct Word {
    bool IsBare(CString const& word) const { return !quoted && text == word; }

    CString text;
    bool quoted = false;
};

using Words = std::span<Word const>;

// A line taken apart: `[no] words [options] [?]`. It keeps its memory from one line to the next.
class Line {
public:
    static constexpr size_t MAX_LENGTH = size_t{64} * 1024; // in bytes

    // Reports why it refuses a line. A comment has no words.
    [[nodiscard]] bool Parse(CString const& text);

    bool No() const { return no_; }
    bool AsksForHelp() const { return help_; }
    Words GetWords() const { return words_; }
    Words Options() const { return options_; } // each "@name=value"

private:
    char const* Split_(); // what is wrong with the line, or null

    std::string buffer_;
    std::vector<Word> all_; // views of buffer_
    Words words_;
    Words options_;
    bool no_ = false;
    bool help_ = false;
};

// Cuts a line only so far that it stays too long, and is refused instead of running in part.
[[nodiscard]] inline bool ReadLine(Io::IStream& in, String& text)
{
    return in.ReadLine(text, Line::MAX_LENGTH + 1);
}

// Appends `value` in such a way that Line reads it back as one word without a meaning of its own.
[[nodiscard]] bool AppendWord(String& line, CString const& value, bool alwaysQuoted = false);

// How many bytes AppendWord would append; allocates nothing.
size_t WordLength(CString const& value, bool alwaysQuoted = false);

} // namespace Command
