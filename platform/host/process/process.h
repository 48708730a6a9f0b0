#pragma once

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
        int exitCode = -1; // -1: it could not start, or a signal ended it
        bool timedOut = false;
        bool interrupted = false; // the calling thread was asked to stop
    };

    Process(CString const& name, CString const& program); // constant texts

    [[nodiscard]] bool SetArguments(std::initializer_list<CString> arguments);
    [[nodiscard]] bool PushArgument(CString const& argument);

    // A child that runs too long, or whose caller is interrupted, gets SIGHUP and 2 s later
    // SIGKILL.
    Outcome Execute(Time::Span timeout);

private:
    CString name_;
    CString program_;
    StringVector arguments_;
};

} // namespace Io
