#pragma once

#include "host/command/command.h"

namespace Command {

// All that one line answered.
class Answer {
public:
    Status const& Messages() const { return status_; }
    bool Failed() const { return status_.Failed(); }

    void Print(Io::OStream& out) const; // the messages, the text, then the document

private:
    friend class Session;

    Status status_;
    Io::StringStream text_;
    Xml::Document document_;
};

// Only the warnings and errors, each as an answer has it: `warning: Source: text [0x89E5000F]`.
void PrintFailures(Io::OStream& out, Status const& messages);

} // namespace Command
