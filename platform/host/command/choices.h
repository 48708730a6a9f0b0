#pragma once

#include "host/command/command.h"

namespace Command {

// What may come next on a line, each word once.
class Choices {
public:
    struct Choice {
        void Print(Io::OStream& out) const;

        String word; // as it is typed
        CString help;
        bool placeholder = false; // it stands for a value, like "{name}"
    };

    void AddWord(CString const& word, CString const& help);
    void AddArgument(Argument::Base const& argument, CString const& help);
    void AddMembers(Entry const& group, bool no); // in the order of the alphabet

    bool Good() const { return good_; } // false when memory ran out
    auto begin() const { return choices_.begin(); }
    auto end() const { return choices_.end(); }

private:
    void AddValue_(CString const& value, CString const& help);
    void Add_(CString const& word, CString const& help, bool placeholder);

    AutoPVector<Choice> choices_;
    bool good_ = true;
};

} // namespace Command
