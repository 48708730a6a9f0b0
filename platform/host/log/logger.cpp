/*
 * Formats log entries, hands them to the caller's status and appends them to a log file that
 * rotates by size. Logger::Write builds a Line on the stack with a blank date, then
 * LogFile::Append fills in the date under the mutex, so writing and rotation happen for one entry
 * at a time. Text goes in through AddText, which limits it and replaces control characters, and
 * the parts around it through AddFrame. With no open file an entry can still reach the status but
 * is not written.
 */
#include "host/io/descriptor.h"
#include "host/io/root.h"
#include "host/log/status.h"
#include "host/time/time.h"
#include "host/values/integer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint64_t ROTATION_SIZE_ = uint64_t{1024} * 1024;
// Has the length of a formatted date, which Append copies over it.
constexpr CString BLANK_DATE_ = "0000-00-00 00:00:00";
// Indexed by the number of the Level, so the order must match that enum.
constexpr CString LEVEL_NAMES_[] = {" info ", " notice ", " warning ", " error "};

// One entry of the log, put together on the stack.
class Line {
public:
    CString View() const { return {text_, length_}; }
    char* Data() { return text_; }

    // Only the start of an entry stands in the first column, so that no text can forge one.
    void AddText(CString const& text)
    {
        // Text that fits and needs no treatment is copied in one go; a held line end or a control
        // character sends it through byte by byte.
        if (lineEnds_ == 0 && length_ + text.Length() <= TEXT_LIMIT && !text.HasControl()) {
            AddFrame(text);
            return;
        }
        for (char const c : text) {
            if (cut_) {
                return;
            }
            if (c == '\n') {
                ++lineEnds_;
            } else if (c != '\r') {
                AddCharacter_(c);
            }
        }
    }

    void AddFormatted(CString const& format, Pieces arguments)
    {
        for (CString rest = format; !rest.Empty();) {
            CString const plain = rest.Before('%');
            AddText(plain);
            rest = rest.Sub(plain.Length());

            // "%1" to "%9" take an argument, and one that was not passed adds nothing. Other
            // percent signs stay: "50% of %1" with "x" becomes "50% of x".
            bool const isArgument = rest.Length() > 1 && rest[1] >= '1' && rest[1] <= '9';
            if (!isArgument) {
                AddText(rest.Sub(0, 1));
            } else if (auto const index = static_cast<size_t>(rest[1] - '1');
                       index < arguments.size()) {
                Piece::Digits digits;
                AddText(arguments.begin()[index].Text(digits));
            }
            rest = rest.Sub(isArgument ? 2 : 1);
        }
    }

    // For the few bytes around the text, which always find room.
    void AddFrame(CString const& text)
    {
        length_ += text.View().copy(text_ + length_, sizeof text_ - length_);
    }

private:
    static constexpr size_t TEXT_LIMIT = 8000;

    void AddCharacter_(char c)
    {
        // Held line ends are written before the next character, with an indent: "a\n\nb" gives two
        // new lines, while those at the end of an entry vanish.
        for (; lineEnds_ > 0 && length_ < TEXT_LIMIT; --lineEnds_) {
            AddFrame("\n    ");
        }
        // The last character may run over the limit rather than be split.
        bool const continues = (c & 0xC0) == 0x80;
        // A four-byte character that starts at 7999 ends with length_ at 8003, which the 3 extra
        // bytes allow.
        if (length_ >= TEXT_LIMIT + (continues ? 3 : 0)) {
            AddFrame("...");
            cut_ = true;
        } else {
            text_[length_++] = IsControl(c) && c != '\t' ? '?' : c;
        }
    }

    // The 32 bytes cover the overrun: a line end at 7999 leads to 8004 and "..." to 8007, with 25
    // left for the code and the last line feed.
    char text_[TEXT_LIMIT + 32];
    size_t length_ = 0;
    size_t lineEnds_ = 0; // held back until something follows them
    bool cut_ = false;
};

class LogFile {
public:
    bool Open(CString const& path)
    {
        std::lock_guard const lock(mutex_);
        if (!Io::Root::Resolve(path, path_) || !rotatedPath_.Concat(path_, ".1") || !Reopen_(0)) {
            // A failed Reopen_ leaves the former file in place, so it has to be let go here.
            file_.Reset();
        }
        return static_cast<bool>(file_);
    }

    void Close()
    {
        std::lock_guard const lock(mutex_);
        file_.Reset();
    }

    // Fills in the date at the start of the line.
    void Append(Line& line)
    {
        int64_t const now = Time::Stamp::Now().Posix();

        std::lock_guard const lock(mutex_);
        if (now != dateOf_) {
            SetDate_(now);
        }
        std::copy_n(date_, BLANK_DATE_.Length(), line.Data());
        if (file_ && file_.WriteAll(line.View())) {
            size_ += line.View().Length();
        }
        if (file_ && size_ > ROTATION_SIZE_) {
            // If the old entries cannot be moved they are dropped: the log must not fill the disk.
            std::rename(path_.CStr(), rotatedPath_.CStr());
            // If this fails, file_ still leads to the old entries and size_ stays above the limit,
            // so the next Append tries again.
            Reopen_(O_TRUNC);
        }
    }

private:
    bool Reopen_(int flags)
    {
        auto file =
            Io::OpenRegular(path_.CStr(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | flags);
        if (!file) {
            return false;
        }
        file_ = std::move(file);
        // Entries of an earlier run count towards the rotation; a failed lseek counts as 0.
        size_ = static_cast<uint64_t>(std::max<off_t>(lseek(file_.Get(), 0, SEEK_END), 0));
        return true;
    }

    void SetDate_(int64_t posix)
    {
        using namespace std::chrono;

        // sys_seconds counts in UTC, so the log shows UTC, not local time.
        sys_seconds const moment{seconds(posix)};
        year_month_day const date(floor<days>(moment));
        hh_mm_ss const time(moment - floor<days>(moment));
        std::snprintf(date_, sizeof date_, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()),
                      unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                      int(time.minutes().count()), int(time.seconds().count()));
        dateOf_ = posix;
    }

    std::mutex mutex_; // guards all below; no other lock is taken under it
    String path_;
    String rotatedPath_;
    Io::Descriptor file_;
    uint64_t size_ = 0;
    int64_t dateOf_ = INT64_MIN;
    char date_[64] = {};
};

LogFile log_;

CString StockText_(Level level, uint32_t code)
{
    if (level == Level::ERROR) {
        return code >> 16 == 0xCFFE ? "out of memory" : "operation failed";
    }
    return level == Level::WARNING ? "refused" : "";
}

} // namespace

bool Logger::Open(CString const& path)
{
    return log_.Open(path);
}

void Logger::Close()
{
    log_.Close();
}

void Logger::Write(Audience audience, CString const& source, Level level, uint32_t code,
                   char const* format, Pieces arguments)
{
    int const error = errno;

    Line line;
    line.AddFrame(BLANK_DATE_);
    line.AddFrame(LEVEL_NAMES_[static_cast<size_t>(level)]);
    line.AddText(source);
    line.AddText(": ");
    size_t const start = line.View().Length();
    line.AddFormatted(format, arguments);
    // An empty result gets a stock text; for info and notice that is empty too, and the entry then
    // stays out of the log.
    if (line.View().Length() == start) {
        line.AddText(StockText_(level, code));
    }
    CString const text = line.View().Sub(start);

    Status* const status = StatusScope::Current();
    if (audience == Audience::LOG_AND_CALLER && status != nullptr) {
        status->Add({level, code, source, text});
    }
    if (!text.Empty()) {
        if (level >= Level::WARNING && code != 0) {
            line.AddFrame(" [0x");
            line.AddFrame(HexString(code).View());
            line.AddFrame("]");
        }
        line.AddFrame("\n");
        log_.Append(line);
    }
    errno = error;
}
