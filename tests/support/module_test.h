#pragma once

#include "support/eventually.h"
#include "support/printing.h"
#include "support/test_host.h"

#include <gmock/gmock.h>

#include <future>
#include <string>
#include <vector>

// The module in a host of the test's own, driven through the console. It starts with nothing
// plugged, the service disabled, and the first apply behind it.
class ModuleTest : public testing::Test, public TestHost {
protected:
    using Lines = std::vector<std::string>;

    static constexpr Time::Span APPLY_DELAY = 1500ms;

    explicit ModuleTest(Options options);

    using TestHost::Run;

    // Runs lines that must all succeed, and gives their answers.
    std::string Configure(Lines const& lines);

    // Each line must be answered with its text, and change no setting nor cause an apply.
    void ExpectRefused(std::vector<std::pair<std::string, std::string>> const& cases);

    // Runs a line that is going to wait, on a thread and in a session of its own.
    std::future<std::string> RunAside(std::string line);

    std::string DaemonConfig() const { return Root().Read("/var/run/orlo.conf"); }
    std::string Log() const { return Root().Log(); }
    [[nodiscard]] bool WaitForLog(std::string const& text, size_t times = 1) const;

    // Whether the daemon has ended its start-up and no change is waiting for a restart.
    bool IsDaemonReady();

    // Lets the delay of an apply pass, and says whether there was one.
    bool Applies();
};

// The text's lines, without their ends.
std::vector<std::string> LinesOf(std::string const& text);
std::vector<std::string> LinesWith(std::string const& text, std::string const& part);

size_t CountOf(std::string const& text, std::string const& part);

// An XML answer on one line, without its indentation and without <response> around it.
std::string Compact(std::string const& answer);
