/*
 * The thread that calls Serve sleeps in sigwait while a second one boots the host and then answers
 * the standard input line by line. Either can end the other: the second sends SIGHUP when it is
 * done, and a signal from outside wakes Serve, which then stops the second.
 */
#include "console/console.h"

#include "console/line_editor.h"
#include "console/standard_streams.h"
#include "host/command/session.h"

#include <csignal>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

sigset_t EndingSignals_()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int const signal : {SIGHUP, SIGINT, SIGTERM}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

bool Complain_(CString const& what, CString const& reason)
{
    Output(STDERR_FILENO, Output::NEVER_STOP)
        << "error: " << Command::IDENT << ": unable to " << what << ": " << reason << Io::Endl;
    return false;
}

} // namespace

void Console::HoldSignals()
{
    sigset_t signals = EndingSignals_();
    sigaddset(&signals, SIGPIPE); // a reader that has left is a failed write, no more
    // Threads started later inherit this mask, so these signals stay pending until sigwait takes
    // them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

Console::Console() : Thread("console"), stop_(eventfd(0, EFD_CLOEXEC)) {}

Console::~Console()
{
    Stop();
}

bool Console::Serve(std::function<bool()> boot)
{
    boot_ = std::move(boot);
    if (!stop_ || !Start()) {
        return Complain_("start", "out of resources");
    }
    sigset_t const signals = EndingSignals_();
    int received = 0;
    sigwait(&signals, &received);

    // Set before the wake-up, so that Converse_ does not report its cut-off input or output as a
    // failure.
    stopping_ = true;
    eventfd_write(stop_.Get(), 1);
    Stop();
    return succeeded_;
}

ReturnT Console::Run()
{
    succeeded_ = boot_() && Converse_();
    // Goes to the thread that constructed the Console, so Serve has to run there. Being blocked,
    // the signal waits even if sigwait has not begun.
    pthread_kill(serving_, SIGHUP);
    return {};
}

bool Console::Converse_()
{
    Output output(STDOUT_FILENO, stop_.Get());
    Input input(output, stop_.Get());
    Command::Session session;

    std::unique_ptr<LineEditor> editor;
    if (isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0) {
        editor = New<LineEditor>(session, input, output);
    }

    bool failed = false;
    String line;
    while (output.Good() &&
           (editor != nullptr ? editor->ReadLine(line) : Command::ReadLine(input, line)) &&
           !stopping_) {
        Command::Answer answer;
        session.Run(line, answer);
        answer.Print(output);
        // A failed command does not end the loop, but without an editor it makes the final result
        // false.
        failed = failed || answer.Failed();
    }

    if (!output.Flush() && !stopping_) {
        return Complain_("write the answers", output.ErrorString());
    }
    if (!input.Good() && !stopping_) {
        return Complain_("read the commands", input.ErrorString());
    }
    return editor != nullptr || !failed; // somebody at a terminal has seen each failure
}
