#include "support/scripted_daemon.h"

#include "host/io/socket.h"
#include "host/process/process.h"
#include "support/eventually.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <future>

namespace {

using testing::ElementsAre;
using Kind = ScriptedDaemon::Kind;

struct Scripted : testing::Test {
    Scripted() { EXPECT_TRUE(Io::SetProgramPath("orlo", ScriptedDaemon::Program())); }

    static bool Command(std::string const& text)
    {
        return Io::UnixDgramSocket("/var/run/orlo-input.socket").Write(text) == text.size();
    }

    static std::future<int> Start(CString program, std::vector<std::string> arguments)
    {
        return std::async(std::launch::async, [=] {
            Io::Process process("test", program);
            for (std::string const& argument : arguments) {
                EXPECT_TRUE(process.PushArgument(argument));
            }
            return process.Execute(20000ms).exitCode;
        });
    }

    TemporaryRoot root;
    ScriptedDaemon daemon;
};

TEST_F(Scripted, RecordsCommandsWhileItListens)
{
    EXPECT_TRUE(Command("one"));
    daemon.StopListening();
    EXPECT_FALSE(Command("two"));
    daemon.ResumeListening();
    EXPECT_TRUE(Command("three 3"));
    EXPECT_EQ(daemon.WaitForCommand("three"), "three 3");
    EXPECT_THAT(daemon.TakeCommands(), ElementsAre("one", "three 3"));
    EXPECT_THAT(daemon.TakeCommands(), ElementsAre());
}

TEST_F(Scripted, EndsEachKindOfRunAsTold)
{
    EXPECT_EQ(Start("orlo", {"--check-digitmap", ""}).get(), 0);
    EXPECT_THAT(daemon.Runs(Kind::CHECK), ElementsAre(ElementsAre("--check-digitmap", "")));

    daemon.SetExitStatus(Kind::BOOT, 3);
    EXPECT_EQ(Start("orlo", {"--boot"}).get(), 3);

    daemon.SetExitStatus(Kind::UPDATE, ScriptedDaemon::HANG);
    auto update = Start("orlo", {"--update", "image"});
    auto supervised = Start("orlo", {"--config", "file"});
    ASSERT_TRUE(daemon.WaitForRun(Kind::SUPERVISED));
    EXPECT_TRUE(Command("exit"));
    EXPECT_EQ(supervised.get(), 0);
    EXPECT_TRUE(daemon.EndRun(Kind::UPDATE, 7));
    EXPECT_EQ(update.get(), 7);
}

TEST_F(Scripted, EarlyExitReachesTheRunThatHadStartedAndNoLaterOne)
{
    ASSERT_TRUE(Io::SetProgramPath("sh", "/bin/sh"));
    auto slow = Start("sh", {"-c",
                             "cd \"$ZYK_ROOT\"; : >started; until [ -e go ]; do sleep 0.01; done; "
                             "exec \"$0\"",
                             ScriptedDaemon::Program()});
    ASSERT_TRUE(Eventually([&] { return root.Exists("/started"); }));
    EXPECT_TRUE(Command("exit"));
    EXPECT_TRUE(daemon.WaitForCommand("exit"));
    root.Write("/go", "");
    EXPECT_EQ(slow.get(), 0);

    auto later = Start("orlo", {});
    EXPECT_TRUE(daemon.EndRun(Kind::SUPERVISED, 5));
    EXPECT_EQ(later.get(), 5);
}

} // namespace
