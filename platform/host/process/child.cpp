/*
 * Starts a program as a child process and later reaps it, along with what is left of its process
 * group. Start prepares the strings and arrays first, then forks; the child sends errno through a
 * pipe if a step fails, while a pipe that closes empty means that the program was executed.
 * TryReap asks without blocking whether the child has ended. A Child has to be reaped before it is
 * started again, as Start overwrites the process id.
 */
#include "host/process/child.h"

#include "host/io/root.h"
#include "host/log/status.h"
#include "host/process/process.h"
#include "host/thread/signals.h"
#include "host/values/string_map.h"
#include "host/values/try.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Io {
namespace {

constexpr CString ROOT_VARIABLE_ = "ZYK_ROOT=";

std::mutex pathsLock_;
StringMap paths_; // guarded by pathsLock_

// All that the child needs, made ready beforehand: it runs in the host's memory until it executes.
struct Launch {
    int Prepare(CString const& program, StringVector const& arguments);

    String path;
    String root;
    std::vector<char const*> argv;
    std::vector<char const*> environment;
    Piece::Digits digits{};
    CString oomScore; // empty: the host's own
    pid_t host = getpid();
    long maxFds = sysconf(_SC_OPEN_MAX);
    bool dropErrors = false;
    Descriptor report; // takes the errno of a failure, and closes on success
};

// Returns 0 or an errno value: ENOENT for a name without a path, ENOMEM when memory runs out. The
// vectors hold pointers into path, root, the caller's arguments and environ, so none of these may
// change until the child has executed.
int Launch::Prepare(CString const& program, StringVector const& arguments)
{
    std::lock_guard const lock(pathsLock_);
    if (!paths_.Has(program)) {
        return ENOENT;
    }

    auto const fillVectors = [&] {
        argv.push_back(path.CStr());
        for (String const& argument : arguments) {
            argv.push_back(argument.CStr());
        }
        argv.push_back(nullptr);

        for (char** variable = environ; *variable != nullptr; ++variable) {
            // The host's own ZYK_ROOT is left out, so that the child finds only the one appended
            // below.
            if (!CString(*variable).StartsWith(ROOT_VARIABLE_)) {
                environment.push_back(*variable);
            }
        }
        environment.push_back(root.CStr());
        environment.push_back(nullptr);
    };
    // The strings come first, because fillVectors takes their addresses.
    bool const prepared = path.Assign(paths_[program]) &&
                          root.Concat(ROOT_VARIABLE_, Root::Get()) && Try(fillVectors);
    return prepared ? 0 : ENOMEM;
}

void ResetSignals_()
{
    struct sigaction byDefault {};
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &byDefault, nullptr);
    }
    // The mask is lifted only after the handlers are gone. A signal that was pending then meets
    // the default action, not a handler of the host running in the host's memory.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Lowering the score takes a privilege that the host need not have.
void TrySetOomScore_(CString const& score)
{
    if (!score.Empty()) {
        // If open fails, write gets -1 and fails as well. Both failures are ignored, and the child
        // runs with the score it inherited.
        int const fd = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
        [[maybe_unused]] ssize_t const written = write(fd, score.Data(), score.Length());
    }
}

bool ResetDescriptors_(long maxFds, bool dropErrors)
{
    int const null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
        (dropErrors && dup2(null, STDERR_FILENO) < 0)) {
        return false;
    }
    // The descriptors are marked, not closed: the report pipe must stay writable until execve,
    // which then closes it. The loop does the same on a kernel that refuses the call.
    if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = STDERR_FILENO + 1; fd < maxFds; ++fd) {
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    return true;
}

[[noreturn]] void Become_(Launch const& launch)
{
    // The host may have died before the death signal was asked for.
    if (setpgid(0, 0) == 0 && prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == launch.host &&
        ResetDescriptors_(launch.maxFds, launch.dropErrors)) {
        TrySetOomScore_(launch.oomScore);
        ResetSignals_();
        execve(launch.path.CStr(), const_cast<char* const*>(launch.argv.data()),
               const_cast<char* const*>(launch.environment.data()));
    }
    int const error = errno;
    [[maybe_unused]] ssize_t const written = write(launch.report.Get(), &error, sizeof error);
    // Unlike exit, this runs no exit handlers and flushes no stdio buffers, which here would be
    // the host's.
    _exit(127);
}

// A frame of its own, which the child never returns from.
[[gnu::noinline]] pid_t Fork_(Launch const& launch)
{
    // The calling thread is held until the child executes or exits, so launch can live on the
    // stack of Start.
    pid_t const pid = vfork();
    if (pid == 0) {
        Become_(launch);
    }
    return pid;
}

} // namespace

bool SetProgramPath(CString const& name, CString const& path)
{
    std::lock_guard const lock(pathsLock_);
    return paths_.Set(name, path);
}

ReturnT ReportStartFailure(CString const& source, CString const& program, int error)
{
    return StatusLog(source, error == ENOMEM ? 0xCFFE0002 : 0xCFFD0002,
                     "unable to start \"%1\": %2", program, std::strerror(error));
}

bool Child::Spawn(CString const& source, CString const& program, StringVector const& arguments,
                  int oomScore)
{
    int const error = Start(program, arguments, oomScore);
    if (error != 0) {
        ReportStartFailure(source, program, error).Ignore();
    }
    return error == 0;
}

int Child::Start(CString const& program, StringVector const& arguments, int oomScore,
                 ErrorsT errors)
{
    Launch launch;
    if (int const error = launch.Prepare(program, arguments)) {
        return error;
    }
    launch.dropErrors = errors == ErrorsT::DROPPED;
    if (oomScore != 0) {
        launch.oomScore = Piece(oomScore).Text(launch.digits);
    }

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    Descriptor const report(ends[0]);
    launch.report.Reset(ends[1]);

    // No handler of the host may run in the child, nor cut the waits below short.
    SignalBlock const block;
    pid_t const pid = Fork_(launch);
    if (pid < 0) {
        return errno;
    }
    // The host's own write end has to go before the read, which would otherwise never see the pipe
    // close.
    launch.report.Reset();

    int error = 0;
    // Bytes arrive only on failure. If the file is missing, execve sets ENOENT, the child writes
    // it and exits, and waitpid removes the zombie before the value is returned.
    if (read(report.Get(), &error, sizeof error) > 0) {
        waitpid(pid, nullptr, 0);
        return error;
    }
    pid_ = pid;
    end_.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    return 0;
}

void Child::Signal(int signal) const
{
    if (IsRunning()) {
        // A negative id addresses the group. The child made itself its leader before executing, so
        // the group's id is pid_.
        kill(-pid_, signal);
    }
}

std::optional<int> Child::TryReap()
{
    if (!IsRunning()) {
        return std::nullopt;
    }

    // It stays a zombie for a moment, which keeps its group's id from being given to another.
    siginfo_t info{};
    int status = -1;
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        // With WNOHANG, waitid also returns 0 for a child that still runs, and si_pid stays 0.
        if (info.si_pid == 0) {
            return std::nullopt;
        }
        Signal(SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = 0;
    // An exit with 3 gives 3. If waitid failed, status is still -1, which does not pass for an
    // exit, so the result is SIGNALLED.
    return WIFEXITED(status) ? WEXITSTATUS(status) : SIGNALLED;
}

} // namespace Io
