#pragma once

#include "host/io/descriptor.h"
#include "host/values/string_vector.h"

#include <optional>

#include <sys/types.h>

namespace Io {

// One child process at a time, in a process group of its own, so that a terminal's Ctrl-C reaches
// only the host. Of the host's state it keeps the environment, the working directory and, unless
// told otherwise, stderr.
class Child {
public:
    static constexpr int SIGNALLED = -1;

    enum class ErrorsT { HOSTS, DROPPED }; // where what it writes to stderr goes

    Child() = default;
    Child(Child const&) = delete;
    Child& operator=(Child const&) = delete;

    // Reports a failure as coming from `source`. The kernel kills the child when the calling thread
    // ends, so that thread has to stay until the child is reaped.
    [[nodiscard]] bool Spawn(CString const& source, CString const& program,
                             StringVector const& arguments, int oomScore = 0);
    // The same without a report: 0, or the errno value of why it could not start.
    [[nodiscard]] int Start(CString const& program, StringVector const& arguments, int oomScore = 0,
                            ErrorsT errors = ErrorsT::HOSTS);

    bool IsRunning() const { return pid_ != 0; } // spawned and not yet reaped
    void Signal(int signal) const;               // to its whole group

    // Readable once the child has ended, and open until the next Spawn. Negative on a kernel that
    // has no such descriptors.
    int EndFd() const { return end_.Get(); }

    // Its exit status or SIGNALLED, once it has ended; what it left in its group is killed.
    std::optional<int> TryReap();

private:
    pid_t pid_ = 0;
    Descriptor end_;
};

} // namespace Io
