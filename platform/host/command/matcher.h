#pragma once

#include "host/command/choices.h"
#include "host/command/step.h"

namespace Command {

// Finds the command that a line means, and its arguments. Unless a closed list has to be made, a
// line that is taken allocates nothing.
class Matcher {
public:
    // With `choices` it also collects what may follow the line.
    Matcher(Request const& origin, Line const& line, Choices* choices = nullptr);

    // Tries `mode` (null: the top), then each enclosing mode. Gives the step of the last command,
    // which lives as long as the matcher, or null.
    Step const* Match(Step const* mode);

    Step const* Mode() const { return mode_; }      // the one that took the line
    bool ReachedEnd() const { return reachedEnd_; } // whether the words at least begin a command
    void ReportFault() const;                       // of the attempt that got furthest

private:
    class Reader;

    struct Fault {
        size_t position = 0;
        char const* format = nullptr;
        CString subject;
        String detail;
    };

    Step const* MatchFrom_(Entry const& group);
    Entry const* ReadMember_(Entry const& group);
    bool ReadArguments_(Step& step);
    bool ReadValue_(Argument::Base const& argument, CString const& value);
    bool ReadListItem_(Argument::Base const& argument, CString const& value);
    bool Fail_(char const* format, CString const& subject = {}, String detail = {});
    bool AtEnd_() const { return position_ == words_.size(); }

    Request const& origin_;
    Words const words_;
    bool const no_;
    Choices* const choices_;

    Step const* mode_ = nullptr;
    size_t position_ = 0; // of the next word
    Step steps_[Entry::MAX_DEPTH];
    Fault fault_;
    bool reachedEnd_ = false;
    bool outOfMemory_ = false;
};

} // namespace Command
