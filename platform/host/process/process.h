#pragma once

#include "host/log/status.h"
#include "host/process/child.h"
#include "host/time/time.h"
#include "host/values/string_vector.h"

namespace Io {

// Says where the program that modules call `name` is on this machine.
[[nodiscard]] bool SetProgramPath(CString const& name, CString const& path);

// One run of a program to its end. The child gets an argument vector, never a shell, and the root
// as ZYK_ROOT; it does not outlive the host and does not stay a zombie.
class Process {
public:
    struct Outcome {
        int exitCode = -1;  // -1: it could not start, or a signal ended it
        int startError = 0; // why it could not start, an errno value
        bool timedOut = false;
        bool interrupted = false; // the calling thread was asked to stop
    };

    Process(CString const& name, CString const& program); // constant texts

    [[nodiscard]] bool SetArguments(std::initializer_list<CString> arguments);
    [[nodiscard]] bool PushArgument(CString const& argument);

    // A child that runs too long, or whose caller is interrupted, gets SIGHUP and 2 s later
    // SIGKILL. Execute reports a start that failed, under the process's name, and the child writes
    // its errors where the host does. ExecuteQuietly is for a caller who judges a run by its
    // outcome alone, and for whom a failed start may be no failure: it reports nothing, and the
    // child's errors go nowhere, so that nothing is said of the run but what the caller says.
    Outcome Execute(Time::Span timeout);
    Outcome ExecuteQuietly(Time::Span timeout);

private:
    Outcome Run_(Time::Span timeout, Child::ErrorsT errors);

    CString name_;
    CString program_;
    StringVector arguments_;
};

// The report of a start that failed, with `error` an errno value.
ReturnT ReportStartFailure(CString const& source, CString const& program, int error);

} // namespace Io
