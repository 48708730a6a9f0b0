/*
 * Prints the outcome of a command: first its messages, then its text, then its document. Print_
 * serves both the full answer and the failures alone, which differ only in the lowest level they
 * let through.
 */
#include "host/command/answer.h"

#include "host/values/integer.h"

namespace Command {
namespace {

void Print_(Io::OStream& out, Status const& messages, Level least)
{
    for (size_t index = 0; index < messages.Size(); ++index) {
        Status::Message const message = messages[index];
        if (message.level < least) {
            continue;
        }
        bool const failure = message.level >= Level::WARNING;
        if (failure) {
            out << (message.level == Level::WARNING ? "warning: " : "error: ");
        }
        out << message.source << ": " << message.text;
        // The code is shown only for warnings and above, and 0 counts as having none.
        if (failure && message.code != 0) {
            out << " [0x" << HexString(message.code).View() << "]";
        }
        out << Io::Endl;
    }
}

} // namespace

void Answer::Print(Io::OStream& out) const
{
    Print_(out, status_, Level::INFORMATION);
    if (text_.Good()) {
        out << text_.Text();
    }
    // A document whose root has no child element is not printed.
    if (document_.Valid() && document_.FirstElement().FirstElement()) {
        document_.Print(out);
    }
}

void PrintFailures(Io::OStream& out, Status const& messages)
{
    Print_(out, messages, Level::WARNING);
}

} // namespace Command
