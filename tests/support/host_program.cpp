/*
 * Runs a program as a child process and talks to it over pipes or a terminal. The constructor
 * starts it, Send and Await carry the dialogue, and Finish closes the input, reads the rest and
 * returns the exit status. What arrives is kept in received_, and awaited_ marks how far Await has
 * used it up. Waits are limited, so a program that hangs fails its test.
 */
#include "support/host_program.h"

#include "support/eventually.h"

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int PATIENCE_MS_ = 30000;

void MakePipe_(Io::Descriptor& reading, Io::Descriptor& writing)
{
    int ends[2] = {-1, -1};
    // Without O_CLOEXEC the program would inherit the writing end of its own input and never see
    // that input end.
    EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
    reading.Reset(ends[0]);
    writing.Reset(ends[1]);
}

} // namespace

std::string HostProgram::Path()
{
    return ORLO_HOST;
}

HostProgram::HostProgram(std::vector<std::string> command, Channel channel)
    : errors_(memfd_create("errors", MFD_CLOEXEC))
{
    Io::Descriptor itsInput;
    Io::Descriptor itsOutput;
    if (channel == Channel::PIPES) {
        MakePipe_(itsInput, input_);
        MakePipe_(output_, itsOutput);
    } else {
        input_.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        EXPECT_EQ(unlockpt(input_.Get()), 0);
        // A terminal has one descriptor for both directions; the copy lets each owner close its
        // own.
        output_.Reset(fcntl(input_.Get(), F_DUPFD_CLOEXEC, 0));
        itsInput.Reset(open(ptsname(input_.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
        itsOutput.Reset(fcntl(itsInput.Get(), F_DUPFD_CLOEXEC, 0));
    }

    std::vector<std::string> const emulator = {ORLO_EMULATOR};
    command.insert(command.begin(), emulator.begin(), emulator.end());
    std::vector<char*> arguments;
    for (std::string& word : command) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // The copies made by dup2 stay open over exec, while the originals close.
        dup2(itsInput.Get(), STDIN_FILENO);
        dup2(itsOutput.Get(), STDOUT_FILENO);
        dup2(errors_.Get(), STDERR_FILENO);
        execvp(arguments[0], arguments.data());
        // Leaves without running the exit handlers or flushing the buffers copied from the test.
        _exit(127);
    }
    EXPECT_GT(pid_, 0);

    // Holding the reading end keeps a program that ended early from breaking our pipe.
    if (channel == Channel::PIPES) {
        unread_ = std::move(itsInput);
    }
}

HostProgram::~HostProgram()
{
    Signal(SIGKILL);
    Wait();
}

void HostProgram::Send(std::string const& text)
{
    EXPECT_TRUE(input_.WriteAll(text));
}

void HostProgram::Signal(int signal) const
{
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

bool HostProgram::Await(std::string const& text)
{
    size_t from = awaited_;
    while (received_.find(text, from) == std::string::npos) {
        // Goes on where a match could still begin, as the text may be split between two reads:
        // with 5 characters sought and 12 received, at 7. Taking the larger value first keeps the
        // subtraction from going below 0.
        from = std::max(from + text.size(), received_.size()) - text.size();
        if (!Receive_()) {
            return false;
        }
    }
    awaited_ = received_.find(text, from) + text.size();
    return true;
}

int HostProgram::Wait()
{
    int status = 0;
    if (pid_ <= 0 || !Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; })) {
        return -1;
    }
    // Once reaped, the id may belong to another process, so Signal must no longer use it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int HostProgram::Finish()
{
    input_.Reset();
    // Output has to be drained before the wait, or a program with a full pipe could never end.
    while (Receive_()) {
    }
    return Wait();
}

std::string HostProgram::Errors() const
{
    char text[16384];
    // The child shares this file's offset, so an ordinary read would move the place where it
    // writes next.
    return {text,
            static_cast<size_t>(std::max<ssize_t>(pread(errors_.Get(), text, sizeof text, 0), 0))};
}

bool HostProgram::Receive_()
{
    char block[4096];
    pollfd wait = {output_.Get(), POLLIN, 0};
    // A timeout, the end of the output and an error all count as nothing received.
    ssize_t const got = poll(&wait, 1, PATIENCE_MS_) == 1 ? read(wait.fd, block, sizeof block) : 0;
    if (got > 0) {
        received_.append(block, static_cast<size_t>(got));
    }
    return got > 0;
}
