/*
 * Runs a program and blocks until it ends, its time is up or the calling thread is interrupted.
 * Run_ starts a local Child and waits on its end descriptor; in the last two cases HangUp_ asks
 * the child to end and then forces it. After a successful start, Run_ returns only once the child
 * is reaped, which the destructor of Child would not do.
 */
#include "host/process/process.h"

#include "host/process/child.h"
#include "host/thread/monitor.h"
#include "host/thread/wait.h"

#include <csignal>

namespace Io {
namespace {

constexpr Time::Span KILL_TIMEOUT_ = 2000ms;

int HangUp_(Child& child)
{
    Time::Span killAt = Time::After(KILL_TIMEOUT_);
    child.Signal(SIGHUP);

    pollfd end[] = {{child.EndFd(), POLLIN}};
    for (;;) {
        if (auto const status = child.TryReap()) {
            return *status;
        }
        if (!Monitor().Wait(nullptr, killAt, end)) {
            child.Signal(SIGKILL);
            // SIGKILL is sent once; from here on the loop only waits for the child to be reaped.
            killAt = Time::NEVER;
        }
    }
}

} // namespace

Process::Process(CString const& name, CString const& program) : name_(name), program_(program) {}

bool Process::SetArguments(std::initializer_list<CString> arguments)
{
    arguments_.Clear();
    return arguments_.AppendAll(arguments);
}

bool Process::PushArgument(CString const& argument)
{
    return arguments_.Append(argument);
}

Process::Outcome Process::Execute(Time::Span timeout)
{
    Outcome const outcome = Run_(timeout, Child::ErrorsT::HOSTS);
    if (outcome.startError != 0) {
        ReportStartFailure(name_, program_, outcome.startError).Ignore();
    }
    return outcome;
}

Process::Outcome Process::ExecuteQuietly(Time::Span timeout)
{
    return Run_(timeout, Child::ErrorsT::DROPPED);
}

Process::Outcome Process::Run_(Time::Span timeout, Child::ErrorsT errors)
{
    Time::Span const deadline = Time::After(timeout);
    Child child;
    if (int const error = child.Start(program_, arguments_, 0, errors)) {
        return {.startError = error};
    }

    for (;;) {
        Waited const waited = WaitFor(child.EndFd(), POLLIN, deadline);
        // Reaping comes before the verdict on the wait, so a child that ends right at the deadline
        // yields its own status and not timedOut.
        if (auto const status = child.TryReap()) {
            return {.exitCode = *status};
        }
        if (waited != Waited::READY) {
            return {.exitCode = HangUp_(child),
                    .timedOut = waited == Waited::TIMED_OUT,
                    .interrupted = waited == Waited::INTERRUPTED};
        }
    }
}

} // namespace Io
