/*
 * Runs the host executable as a process of its own and judges it from outside, by its output, exit
 * status, log and saved configuration. The fixture builds a small installation in a temporary
 * directory, and Start launches the program there with a root beside it. A test sends lines,
 * awaits answers and then lets the input end, raises a signal or closes the output. Programs
 * started in one test share the log, so it is emptied on a match to keep an old entry from
 * answering for a new one.
 */
#include "support/eventually.h"
#include "support/host_program.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// The executable finds its module beside itself, so it is installed next to the toy.
class Program : public testing::Test {
protected:
    Program()
    {
        fs::create_directory(place.Path("/bin"));
        fs::create_directory(place.Path("/lib"));
        fs::copy_file(HostProgram::Path(), place.Path("/bin/orlo-host"));
        fs::create_symlink(CORE_LIBRARY, place.Path("/lib/libzykCore.so"));
        fs::create_symlink(TOY_MODULE, place.Path("/lib/libzykOrlo.so"));
    }

    HostProgram Start(std::vector<std::string> options = {},
                      HostProgram::Channel channel = HostProgram::Channel::PIPES) const
    {
        // These go in front, so that a `--root` among the options comes later and wins, as
        // SaysWhyItCannotStart needs.
        options.insert(options.begin(),
                       {place.Path("/bin/orlo-host"), "--root", place.Path("/root")});
        return HostProgram(options, channel);
    }

    // Says whether the log holds `text`, and empties it.
    bool TakeFromLog(std::string const& text) const
    {
        bool const found = place.Read("/root/var/log/messages").find(text) != std::string::npos;
        if (found) {
            fs::resize_file(place.Path("/root/var/log/messages"), 0);
        }
        return found;
    }

    TemporaryRoot place;
};

TEST_F(Program, AnswersAPipeAndTellsFailureByItsStatus)
{
    place.Write("/root/etc/startup-config", "nonsense\nservice toy\n");
    HostProgram good = Start();
    good.Send("toy line 1\necho first\n");
    EXPECT_TRUE(good.Await("first\n"));
    // Without a newline this line is completed by the end of the input and still runs, whereas a
    // signal discards an unfinished line.
    good.Send("show running-config");
    EXPECT_EQ(good.Finish(), 0);
    EXPECT_EQ(good.Output(), "first\nservice toy\ntoy line 1\n");
    EXPECT_EQ(good.Errors(),
              "error: Console: /etc/startup-config, line 1: unknown command \"nonsense\"\n");
    EXPECT_TRUE(TakeFromLog("Toy: unloaded"));

    HostProgram bad = Start();
    bad.Send("toy line bad\necho on\n");
    // One failed line makes the status 1 although the next one ran; the unknown command in the
    // startup file did not count above.
    EXPECT_EQ(bad.Finish(), 1);
    EXPECT_EQ(bad.Output(), "warning: Toy: invalid line id [0x80010001]\non\n");
}

TEST_F(Program, SaysWhyItCannotStart)
{
    auto const expect = [this](std::vector<std::string> const& options, int status,
                               char const* reason) {
        HostProgram program = Start(options);
        EXPECT_EQ(program.Finish(), status) << reason;
        EXPECT_THAT(program.Errors(), HasSubstr(reason));
        EXPECT_EQ(program.Output(), "");
    };

    expect({"--colour"}, 2, "usage: orlo-host");
    expect({"show"}, 2, "not as arguments");
    expect({"--cloud", "http://example.org"}, 2, "--cloud takes");
    expect({"--region", "E A"}, 2, "--region takes");
    expect({"--root", place.Path("/bin/orlo-host/below-a-file")}, 1,
           "as the root: Not a directory");
    {
        // Its answer proves that the first host is up and holds the root; the block ends it before
        // the module is removed below.
        HostProgram first = Start();
        first.Send("echo up\n");
        EXPECT_TRUE(first.Await("up\n"));
        expect({}, 1, "another host is using it");
    }
    fs::remove(place.Path("/lib/libzykOrlo.so"));
    expect({}, 1, "unable to load the module");
}

TEST_F(Program, SignalEndsItInOrderWhateverItWaitsFor)
{
    // The list that each `?` brings fills the unread pipe, so the program is stuck in writing when
    // the signal comes.
    std::string flood;
    for (int line = 0; line < 2000; ++line) {
        flood += "?\n";
    }
    struct {
        int signal;
        std::string lines;
        std::string startup;
    } const cases[] = {
        {SIGINT, "save", ""}, // an unfinished line must not run
        {SIGTERM, "sleep 4000000\nsave\n", ""},
        {SIGTERM, "show toy forever\nsave\n", ""},
        {SIGINT, flood + "save\n", ""},            // nobody reads the answers
        {SIGTERM, "", "show toy forever\nsave\n"}, // a half replay must not be saved
    };
    for (auto const& [signal, lines, startup] : cases) {
        fs::remove(place.Path("/root/etc/startup-config"));
        if (!startup.empty()) {
            // The marker `BEGUN` reaches the log once the lines are being run; the signal waits
            // for that.
            place.Write("/root/etc/startup-config", "sim key BEGUN 1\n" + startup);
        }
        HostProgram program = Start();
        program.Send(startup.empty() ? "sim key BEGUN 1\n" + lines : lines);
        EXPECT_TRUE(Eventually([this] { return TakeFromLog("key BEGUN"); }));
        program.Signal(signal);
        EXPECT_NE(program.Wait(), -1) << (lines + startup).substr(0, 20);
        EXPECT_TRUE(TakeFromLog("Toy: unloaded"));
        // Every case ends in `save`, so a file where the case wrote none would mean that a line
        // ran after the signal.
        EXPECT_EQ(place.Exists("/root/etc/startup-config"), !startup.empty());
    }
    EXPECT_EQ(place.Read("/root/etc/startup-config"), "sim key BEGUN 1\nshow toy forever\nsave\n");
}

TEST_F(Program, UnloadsWhenItsReaderHasLeft)
{
    HostProgram program = Start();
    program.CloseOutput();
    program.Send("echo anybody\n");
    EXPECT_EQ(program.Wait(), 1);
    EXPECT_THAT(program.Errors(), HasSubstr("unable to write the answers"));
    EXPECT_TRUE(TakeFromLog("Toy: unloaded"));
}

TEST_F(Program, TerminalHasPromptsCompletionAndHistory)
{
    HostProgram program = Start({}, HostProgram::Channel::TERMINAL);
    // Empty `keys` only await more output. After `transport t` the tab finds tcp and tls and lists
    // them; the `c` leaves tcp to be completed. The lone \xC3 before a newline is an unfinished
    // character and is dropped.
    struct {
        char const* keys;
        char const* shown;
    } const dialogue[] = {
        {"", "(config)> "},
        {"to\tl\t1\n", "(toy-line)> "},
        {"transport t\t", "  tls  set a value"},
        {"", "(toy-line)> transport t"},
        {"c\t\n", "\n(toy-line)> "},
        {"name \xC3\xA9\xC3\xA9\x7F\n", "\n(toy-line)> "}, // rubs out a whole character
        {"show ru\t\n", "name \xC3\xA9\r\ntoy line 1 transport tcp\r\n(toy-line)> "},
        {"\x10\n", "transport tcp\r\n(toy-line)> "}, // the line before
        {"nonsense\xC3\n", "unknown command \"nonsense\"\r\n(toy-line)> "},
    };
    for (auto const& [keys, shown] : dialogue) {
        program.Send(keys);
        ASSERT_TRUE(program.Await(shown)) << shown << " in " << program.Output();
    }
    program.Send("save");
    // The echo shows that the word is in the line being edited, so the signal meets it unfinished.
    EXPECT_TRUE(program.Await("save"));
    program.Signal(SIGINT);
    EXPECT_EQ(program.Wait(), 0);
    EXPECT_FALSE(place.Exists("/root/etc/startup-config"));
}

} // namespace
