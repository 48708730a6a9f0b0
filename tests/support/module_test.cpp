/*
 * Drives the module by console lines and judges it by its answers, its log and the configuration
 * file it writes. Checks of an apply rest on the test's own clock: the delay is made to pass, and
 * then the file is compared with the one from before. The free functions at the end cut and search
 * the answers, and the fixture's methods use them too.
 */
#include "support/module_test.h"

#include <filesystem>
#include <sstream>

namespace {

TestHost::Options WithModule_(TestHost::Options options)
{
    options.module = TestHost::ModulePath();
    return options;
}

} // namespace

// The module's path has to be in the options before the base is constructed, hence the detour
// through a function.
ModuleTest::ModuleTest(Options options) : TestHost(WithModule_(std::move(options)))
{
    Advance(APPLY_DELAY);
}

std::string ModuleTest::Configure(Lines const& lines)
{
    std::string answers;
    for (std::string const& line : lines) {
        std::string const answer = Run(line);
        for (std::string const& message : LinesOf(answer)) {
            EXPECT_FALSE(message.starts_with("warning: ") || message.starts_with("error: "))
                << line << "\n"
                << message;
        }
        answers += answer;
    }
    return answers;
}

void ModuleTest::ExpectRefused(std::vector<std::pair<std::string, std::string>> const& cases)
{
    // An apply still pending from earlier lines would be blamed on the first case. Later cases
    // need no such step, as Applies lets the delay pass each time.
    Advance(APPLY_DELAY);
    std::string const before = Run("show running-config");
    for (auto const& [line, refusal] : cases) {
        EXPECT_THAT(Run(line), testing::HasSubstr(refusal)) << line;
        EXPECT_EQ(Run("show running-config"), before) << line;
        EXPECT_FALSE(Applies()) << line;
    }
}

std::future<std::string> ModuleTest::RunAside(std::string line)
{
    // With std::launch::async the future's destructor waits for the thread, so a dropped future
    // blocks until the line has ended.
    return std::async(std::launch::async, [line = std::move(line)] {
        Command::Session session;
        return Run(session, line);
    });
}

bool ModuleTest::WaitForLog(std::string const& text, size_t times) const
{
    return Eventually([&] { return CountOf(Log(), text) >= times; });
}

bool ModuleTest::IsDaemonReady()
{
    return Run("ls dect:").find("call-history.csv") != std::string::npos;
}

// Every apply replaces the file, so a second name for the old one tells.
bool ModuleTest::Applies()
{
    namespace fs = std::filesystem;

    fs::path const file = Root().Path("/var/run/orlo.conf");
    fs::path const before = Root().Path("/var/run/orlo.conf.before");
    // The link also keeps the old file's inode in use, so a new file cannot get the same number
    // and pass for the old one.
    fs::create_hard_link(file, before);
    Advance(APPLY_DELAY);
    bool const replaced = !fs::equivalent(file, before);
    // A link left behind would make the next call throw, since its name would be taken.
    fs::remove(before);
    return replaced;
}

std::vector<std::string> LinesOf(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A last line end adds no empty line, but empty lines within stay: "a\n\nb\n" gives "a", ""
    // and "b".
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> LinesWith(std::string const& text, std::string const& part)
{
    std::vector<std::string> lines = LinesOf(text);
    std::erase_if(lines, [&part](std::string const& line) { return CountOf(line, part) == 0; });
    return lines;
}

size_t CountOf(std::string const& text, std::string const& part)
{
    size_t count = 0;
    // The search goes on one character later, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string Compact(std::string const& answer)
{
    std::string compact;
    for (std::string const& line : LinesOf(answer)) {
        if (line != "<response>" && line != "</response>") {
            // For an empty or blank line the search gives npos, which substr would refuse with an
            // exception. Limited to the line's size, it adds nothing.
            compact += line.substr(std::min(line.find_first_not_of(' '), line.size()));
        }
    }
    return compact;
}
