#pragma once

#include "host/io/descriptor.h"

#include <string>
#include <vector>

#include <sys/types.h>

// One run of an orlo-host executable, under the emulator when the build has one.
class HostProgram {
public:
    enum class Channel { PIPES, TERMINAL };

    static std::string Path(); // of the one that was built

    // `command` is the program and its options.
    explicit HostProgram(std::vector<std::string> command, Channel channel = Channel::PIPES);
    HostProgram(HostProgram const&) = delete;
    HostProgram& operator=(HostProgram const&) = delete;
    ~HostProgram(); // kills it if it still runs

    pid_t Pid() const { return pid_; }
    void Send(std::string const& text);
    void Signal(int signal) const;
    void CloseOutput() { output_.Reset(); }

    // Reads until `text` has come, behind whatever was awaited before.
    [[nodiscard]] bool Await(std::string const& text);

    // Both give the exit status, or -1 when it was killed or does not end.
    int Wait();   // without reading its output
    int Finish(); // ends the input and reads all the output

    std::string const& Output() const { return received_; }
    std::string Errors() const;

private:
    bool Receive_();

    pid_t pid_ = -1;
    Io::Descriptor input_;
    Io::Descriptor unread_;
    Io::Descriptor output_;
    Io::Descriptor errors_;
    std::string received_;
    size_t awaited_ = 0;
};
