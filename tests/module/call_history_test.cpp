/*
 * Checks the call history and phonebook from the command line to the commands a scripted daemon
 * receives. Settings are entered with Configure() or Run(), and TakeCommands() then shows what was
 * sent; Applies() tells whether the daemon's file changed in a way that needs a restart. The
 * directory of the files follows the storage it names, so mounts, failed sends and links on the
 * storage are played through as well. HistoryExport adds the copy of the history to a file, which
 * runs aside because it waits for the daemon's report while the test moves the clock.
 */
#include "module/scripted_test.h"

#include <filesystem>
#include <functional>

#include <sys/stat.h>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class History : public ScriptedTest {
protected:
    // Picks the history settings out of the running configuration, in the order in which they are
    // saved.
    Lines Saved() { return LinesWith(Run("show running-config"), "orlo call-history"); }

    // What the daemon is sent for lines that succeed.
    Lines Sent(Lines const& lines)
    {
        Configure(lines);
        return daemon_.TakeCommands();
    }

    // What a daemon is told about the directory when it ends its start-up.
    Lines ToldAtStart()
    {
        // Drops what was sent earlier, so that the result holds only what the end of the start-up
        // causes, reduced to the directory commands.
        daemon_.TakeCommands();
        ReportStarted();
        Lines told = daemon_.TakeCommands();
        std::erase_if(told,
                      [](std::string const& each) { return !each.starts_with("set_files_path"); });
        return told;
    }
};

TEST_F(History, SettingsReachTheFileAndSurviveTheHost)
{
    EXPECT_THAT(DaemonConfig(),
                HasSubstr("\ndb.history_max=500\ndect.history_editable=0\n"
                          "files.history_calls=orlo.history_calls\n"
                          "files.active_calls=orlo.active_calls\nfiles.phonebook=orlo.phonebook\n"
                          "files.path=/tmp/\nfxs."));
    EXPECT_THAT(Saved(), ElementsAre("orlo call-history length 500"));

    // Serves as both input and expected output, so the lines stand in the order in which the
    // configuration lists them.
    Lines const lines = {"orlo call-history directory \"USB:/my calls\"",
                         "orlo call-history length 8000", "orlo call-history handset-edit",
                         "orlo call-history filter \"1 Jan 2024 00:00:00\" * in \"\""};
    Configure(lines);
    Configure({"save"});
    Restart();
    EXPECT_EQ(Saved(), lines);
    ASSERT_TRUE(Applies());
    EXPECT_THAT(DaemonConfig(), HasSubstr("\ndb.history_max=8000\ndect.history_editable=1\n"));

    Configure({"no orlo call-history directory", "no orlo call-history length",
               "no orlo call-history handset-edit", "no orlo call-history filter"});
    EXPECT_THAT(Saved(), ElementsAre("orlo call-history length 500"));
}

TEST_F(History, OnlyARealChangeOfTheFileRestartsTheDaemon)
{
    // The rows build on each other: each setting is made once and then repeated or reset. Filter
    // and directory do change but never apply, because the daemon can take them up without a
    // restart.
    struct {
        char const* line;
        char const* answer;
        bool applies;
    } const cases[] = {
        {"orlo call-history length 2", "set history length to 2\n", true},
        {"orlo call-history length 2", "set history length to 2 (already has this value)", false},
        {"no orlo call-history length", "reset history length to default value (500)", true},
        {"no orlo call-history length", "default value (500, already has this value)", false},
        {"orlo call-history handset-edit", "DECT handset edit call history enabled", true},
        {"orlo call-history handset-edit", "DECT handset edit call history enabled", false},
        {"orlo call-history filter * * out", "filter enabled", false},
        {"no orlo call-history filter", "filter disabled", false},
        {"orlo call-history directory USB:/a", "set call history directory to USB:/a", false},
        {"no orlo call-history directory", "call history directory reset to default", false},
    };
    for (auto const& [line, answer, applies] : cases) {
        EXPECT_THAT(Run(line), HasSubstr(answer));
        EXPECT_EQ(Applies(), applies) << line;
    }
}

TEST_F(History, RefusedCommandChangesAndSendsNothing)
{
    StartDaemon();
    // Gives the refused lines a directory and a filter that they could spoil. Sent() also takes
    // the commands this causes, so the check at the end sees only those of the refusals.
    Sent({"sim storage mount USB", "orlo call-history directory USB:/a",
          "orlo call-history filter * * missed bob"});

    // The limits are tried one step outside: lengths 1 and 8001, a start one second after the end,
    // and 7 Feb 2106 06:28:16, which is 4294967296 seconds after 1970 and so one more than 32 bits
    // hold.
    ExpectRefused({
        {"orlo call-history length 1", "length value should be in range [2..8000] [0x89E6003A]"},
        {"orlo call-history length 8001", "[0x89E6003A]"},
        {"orlo call-history filter today * in", "invalid start time: \"today\" [0x89E60047]"},
        {"orlo call-history filter * \"7 Feb 2106 06:28:16\" in",
         "invalid end time: \"7 Feb 2106 06:28:16\" [0x89E60048]"},
        {"orlo call-history filter \"1 Jan 2024 00:00:01\" \"1 Jan 2024 00:00:00\" in",
         "start time is greater than end time [0x89E60049]"},
        {"orlo call-history filter * * in \"a\\\" b\"", "must not contain a double quote"},
        {"orlo call-history directory \"LATER:/a\\x0Aexit\"",
         "must not contain a control character"},
        {"orlo call-history directory flash:/a",
         "\"flash:/a\" references to a non-removable storage [0x89E40320]"},
        {"orlo call-history directory USB:/../a", "failed to get directory info [0x89E40321]"},
        {"orlo call-history delete-call 0a1", "should contain 4 hex symbols [0x89E6001F]"},
        {"orlo call-history delete-call 00g1", "should be a hex number [0x89E60020]"},
        {"show orlo phonebook \"fn 1\"", "must not contain a blank"},
        {"no orlo phonebook delete", "has no \"no\" form"},
        {"no orlo phonebook import /a.vcf replace", "has no \"no\" form"},
    });
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
}

TEST_F(History, ActionsNeedAReadyDaemonAndAreNeverHeld)
{
    struct {
        std::string line;
        char const* refusal;
        char const* command;
        char const* answer;
    } const cases[] = {
        {"orlo call-history clear", "unable to send RPC, service is down", "clear_calls",
         "Orlo::CallHistory: call history cleared\n"},
        {"orlo call-history delete-call 00aF",
         "failed to send delete_call command to ORLO [0x89E6001E]", "delete_call 00aF", ""},
        {"orlo call-history dump", "failed to send dump_history command [0x89E60039]",
         "dump_history", "Orlo::CallHistory: dump call history to file: /tmp/orlo.history_calls\n"},
    };
    // The daemon runs but has not reported its start, so actions are refused while queries answer
    // with an empty element.
    LaunchDaemon();
    for (auto const& each : cases) {
        EXPECT_THAT(Run(each.line), HasSubstr(each.refusal));
    }
    EXPECT_EQ(Compact(Run("show orlo call-history")), "<call_history />");
    EXPECT_EQ(Compact(Run("show orlo phonebook")), "<phonebook />");

    ReportStarted();
    // Had a refused action been held back, it would be sent now that the daemon is ready.
    Lines const atStart = daemon_.TakeCommands();
    for (auto const& [line, refusal, command, answer] : cases) {
        EXPECT_THAT(atStart, testing::Not(Contains(command)));
        EXPECT_EQ(Configure({line}), answer);
        // Two commands are expected: one from the plain line just above, which took none away, and
        // one from its "no" form, which does the same.
        EXPECT_THAT(Sent({"no " + line}), ElementsAre(command, command));
    }
}

TEST_F(History, QueriesCarryTheRangeAndTheFilter)
{
    // A query asks for 8000 entries from 0 unless the line gives a range, and the two numbers
    // change places: "10 5" is sent as "5 10". Times go out as 8 hex digits, so 10 seconds after
    // 1970 become 0000000A, and an open end leaves its side of the hyphen empty. The phonebook
    // rows show that a filter still set does not affect contacts.
    struct {
        char const* filter; // set before this query, and left for the next
        std::string show;
        char const* query;
    } const cases[] = {
        {nullptr, "call-history", "get_history2 T1 8000 0"},
        {nullptr, "call-history 10 5", "get_history2 T1 5 10"},
        {"* * *", "call-history 10", "get_filtered_history_lite2 T1 8000 10 - -"},
        {"* \"13 Sep 2020 12:26:40\" missed", "call-history",
         "get_filtered_history_lite2 T1 8000 0 -5F5E1000 mis"},
        {"\"1 Jan 1970 00:00:10\" * in \"van Dyke\"", "call-history",
         "get_filtered_history_lite2 T1 8000 0 0000000A- in \"van Dyke\""},
        {"\"7 Feb 2106 06:28:15\" \"7 Feb 2106 06:28:15\" out", "call-history",
         "get_filtered_history_lite2 T1 8000 0 FFFFFFFF-FFFFFFFF out"},
        {nullptr, "phonebook", "get_contacts T1 8000 0"},
        {nullptr, "phonebook ln 10 5", "get_sorted_contacts T1 ln 5 10"},
    };
    StartDaemon();
    for (auto const& [filter, show, query] : cases) {
        if (filter != nullptr) {
            Configure({std::string("orlo call-history filter ") + filter});
        }
        EXPECT_THAT(Sent({"show orlo " + show}), ElementsAre(query));
    }
    EXPECT_THAT(Sent({"no orlo call-history filter", "show orlo call-history"}),
                ElementsAre("get_history2 T1 8000 0"));
}

TEST_F(History, RecordsAreNamedAndABrokenReplyIsAnError)
{
    StartDaemon();
    // The ten fields are told apart by tabs and named by their position; the ampersand has to be
    // escaped in the output.
    daemon_.AnswerQuery({.lines = {"in\t0001\tnoon\tline0\t1\t555\tA & B\t30\t200\tOK"}});
    EXPECT_EQ(Compact(Run("show orlo call-history")),
              "<call_history><call><type>in</type><index>0001</index><start_time>noon</start_time>"
              "<line>line0</line><phone>1</phone><other_party_number>555</other_party_number>"
              "<other_party_name>A &amp; B</other_party_name><duration>30</duration>"
              "<release_code>200</release_code><release_reason>OK</release_reason></call>"
              "</call_history>");

    daemon_.StopServingQueries();
    EXPECT_THAT(Run("show orlo call-history"), HasSubstr("[0xCFFD028D]"));
    EXPECT_THAT(Run("show orlo phonebook"), HasSubstr("[0xCFFD02E9]"));
}

TEST_F(History, RevisionCountsOnlyChangesOfTheHistory)
{
    // Just the first and the last message count. The others each differ in one part: the status,
    // the system, or the kind of message.
    Send("event", {{"system", "history"}, {"status", "changed"}});
    Send("event", {{"system", "history"}, {"status", "csv"}});
    Send("event", {{"system", "paging"}, {"status", "changed"}});
    Send("status", {{"system", "history"}, {"status", "changed"}});
    Send("event", {{"system", "history"}, {"status", "changed"}});
    EXPECT_EQ(Compact(Run("show orlo call-history status")), "<revision>2</revision>");
}

TEST_F(History, DirectoryFollowsItsOwnStorageWithoutARestart)
{
    StartDaemon();
    // A is not mounted yet, so there is nothing to tell the daemon, and the mount of B concerns
    // another storage.
    EXPECT_THAT(Sent({"orlo call-history directory A:/calls", "sim storage mount B"}), IsEmpty());
    EXPECT_THAT(Sent({"sim storage mount A"}), ElementsAre("set_files_path \"/media/A/calls\""));
    // Setting the directory that is already in use sends nothing either.
    EXPECT_THAT(Sent({"orlo call-history directory A:/calls", "sim storage unmount B"}), IsEmpty());
    // An unmount sends the command without a path, which returns the daemon to its default before
    // the storage is gone from under it.
    EXPECT_THAT(Sent({"sim storage unmount A", "sim storage mount A"}),
                ElementsAre("set_files_path", "set_files_path \"/media/A/calls\""));

    // B is not mounted at this point, so the daemon leaves A for the default and gets the new path
    // at the mount of B.
    EXPECT_THAT(Sent({"orlo call-history directory B:/later"}), ElementsAre("set_files_path"));
    EXPECT_THAT(Sent({"sim storage mount B", "no orlo call-history directory"}),
                ElementsAre("set_files_path \"/media/B/later\"", "set_files_path"));
    // With the setting removed, B no longer matters.
    EXPECT_THAT(Sent({"sim storage unmount B", "sim storage mount B"}), IsEmpty());
    EXPECT_FALSE(Applies());
}

TEST_F(History, DirectoryWhosePushFailedIsPushedWhenSetAgain)
{
    StartDaemon();
    Configure({"orlo call-history directory A:/calls"});
    // The daemon has to stop listening before the mount, because it is the mount that pushes the
    // directory.
    daemon_.StopListening();
    Configure({"sim storage mount A"});
    EXPECT_THAT(Log(), HasSubstr("[0xCFFD18E2]"));

    daemon_.ResumeListening();
    // Repeating a directory normally sends nothing; after a failed push it must be sent, or the
    // daemon would stay on its default until the next mount.
    EXPECT_THAT(Sent({"orlo call-history directory A:/calls"}),
                ElementsAre("set_files_path \"/media/A/calls\""));
}

TEST_F(History, NextDaemonGetsTheSavedDirectoryAndNotARefusedOne)
{
    Configure({"sim storage mount A", "orlo call-history directory A:/old"});
    EXPECT_TRUE(Applies());
    StartDaemon();

    // Both ways of changing the directory are tried, a new path and a reset. The daemon cannot be
    // reached, so the line is refused and the old path must remain the saved one.
    for (auto const& [line, name] :
         {std::pair("orlo call-history directory A:/new", "/media/A/new"),
          std::pair("no orlo call-history directory", "default")}) {
        daemon_.StopListening();
        ExpectRefused(
            {{line, std::string("failed to set history file path to ") + name + " [0x89E6002F]"}});
        daemon_.ResumeListening();

        // Counted before the service is switched off and on, so that the wait is for the new run
        // and not satisfied by an earlier one.
        size_t const runs = daemon_.Runs(Kind::SUPERVISED).size();
        Configure({"no service orlo", "service orlo"});
        ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, runs + 1));
        EXPECT_THAT(ToldAtStart(), ElementsAre("set_files_path \"/media/A/old\""));
    }
}

TEST_F(History, LargeJournalIsDumpedEveryFiveMinutesInMemoryAndDailyOnAStorage)
{
    // Creates the file empty and then sets its size, which gives a large file without writing its
    // contents.
    auto const grow = [this](std::string const& directory, uintmax_t size) {
        Root().Write(directory + "/orlo.history_calls", "");
        std::filesystem::resize_file(Root().Path(directory + "/orlo.history_calls"), size);
    };
    // Checks both sides of the moment: no command up to one millisecond before the period ends,
    // then exactly one dump.
    auto const expectDumpAfter = [this](Time::Span period) {
        Advance(period - 1ms);
        EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
        Advance(1ms);
        EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("dump_history"));
    };
    StartDaemon();
    // One byte below the limit. Five minutes pass without a dump, which the helper's first check
    // would otherwise find.
    grow("/tmp", 2799999);
    Advance(300000ms);
    grow("/tmp", 2800000);
    expectDumpAfter(300000ms);

    // Shrinks the journal in memory, so that a dump from here on can only be due to the one on the
    // storage.
    grow("/tmp", 0);
    Sent({"sim storage mount A", "orlo call-history directory A:/calls"});
    grow("/media/A/calls", 2800000);
    // On a storage the first dump also comes after five minutes, and just the next one waits a
    // whole day (86400000 ms).
    expectDumpAfter(300000ms);
    expectDumpAfter(86400000ms);
}

class HistoryExport : public History {
protected:
    static constexpr char const* COPY = "copy dect:call-history.csv /tmp/calls.csv";

    // Up to a daemon that has written some of the file, whose path this gives.
    std::string Begin()
    {
        // Clears older commands, so that the one awaited below belongs to this export.
        daemon_.TakeCommands();
        // The copy does not return before the daemon reports, so it runs aside and its answer is
        // collected later through answer_.
        answer_ = RunAside(COPY);
        std::string const command = daemon_.WaitForCommand("copy_history_csv \"").value();
        // The path is what stands between the first and the last double quote of the command; the
        // module chooses it, so a test learns it only here.
        size_t const start = command.find('"') + 1;
        std::string const path = command.substr(start, command.rfind('"') - start);
        // Plays the daemon's part by writing some of the file before any report.
        Root().Write(path, "calls\n");
        return path;
    }

    void Report(std::string const& path, std::string const& result)
    {
        Send("event",
             {{"system", "history"}, {"status", "csv"}, {"file", path}, {"result", result}});
    }

    // Waits for the command to end, so its end must already have been caused. The future gives its
    // answer once; another Begin() is needed before the next call.
    void ExpectFailure(std::string const& path, std::string const& ending)
    {
        EXPECT_THAT(answer_.get(), HasSubstr("failed to copy_history_csv to " + path + ending));
        EXPECT_FALSE(Root().Exists("/tmp/calls.csv"));
    }

    void ExpectTimeOut(std::string const& path)
    {
        // The clock may move only after the export has begun its 15-second wait, or the step would
        // be lost and the export would go on waiting.
        EXPECT_TRUE(Clock().WaitForSleeper(15000ms));
        Clock().Advance(15000ms);
        ExpectFailure(path, ": timed out [0x89E600B3]");
    }

    // Answer of the export begun last; Begin() replaces it.
    std::future<std::string> answer_;
};

TEST_F(HistoryExport, IsEmptyWithoutADaemonAndOtherwiseEndsWithItsOwnReport)
{
    // With no daemon there is no history, so the copy succeeds with an empty file instead of
    // failing.
    Configure({COPY});
    EXPECT_TRUE(Root().Exists("/tmp/calls.csv"));
    EXPECT_EQ(Root().Read("/tmp/calls.csv"), "");
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());

    StartDaemon();
    std::string const path = Begin();
    // A failure reported for another file must not end this export; the path in the report
    // decides.
    Report("/tmp/another.csv", "failure");
    Report(path, "success");
    EXPECT_THAT(answer_.get(), testing::Not(HasSubstr("[0x")));
    EXPECT_EQ(Root().Read("/tmp/calls.csv"), "calls\n");
}

TEST_F(HistoryExport, PartOfAFileIsNeverHandedOut)
{
    StartDaemon();
    daemon_.StopListening();
    // Here the command cannot even be sent, so the export fails at once and needs no clock.
    EXPECT_THAT(Run(COPY), HasSubstr("[0x89E600B2]"));
    daemon_.ResumeListening();

    // Three exports each end in a different way after the file was begun: a reported failure, a
    // time-out and the end of the daemon. In none may the part already written reach the caller.
    std::string path = Begin();
    Report(path, "no space");
    ExpectFailure(path, " [0x89E600B2]");

    path = Begin();
    ExpectTimeOut(path);

    path = Begin();
    EXPECT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ExpectFailure(path, " [0x89E600B2]");
}

TEST_F(History, ADirectoryThatLeavesItsStorageIsRefusedWhetherMountedOrNot)
{
    // Any ".." that stands alone between slashes is refused, even in "USB:/a/../b", which would
    // end up inside the storage again.
    char const* const leaving[] = {
        "USB:/../../../../tmp/x", "USB:..",      "USB:/..",     "USB:/calls/..",
        "USB:/calls/../..",       "USB:/./../x", "USB://..//x", "USB:/a/../b",
        "USB:calls/../../x",
    };
    // Dots that are only part of a name are allowed, as are ".", doubled slashes and an empty
    // path.
    char const* const within[] = {
        "USB:", "USB:calls", "USB:/a..b", "USB:/..a/b../...", "USB:/./calls", "USB://calls//",
    };
    // The check is on the text of the path, so the outcome has to be the same with and without the
    // storage.
    for (bool const mounted : {false, true}) {
        SCOPED_TRACE(mounted ? "mounted" : "not mounted");
        if (mounted) {
            Configure({"sim storage mount USB"});
        }
        for (char const* const path : leaving) {
            ExpectRefused({{std::string("orlo call-history directory ") + path,
                            "warning: Orlo::Manager: failed to get directory info [0x89E40321]"}});
        }
        for (char const* const path : within) {
            // The path is answered and saved as it was typed, without being tidied.
            EXPECT_EQ(Configure({std::string("orlo call-history directory ") + path}),
                      std::string("Orlo::Manager: set call history directory to ") + path + "\n");
            EXPECT_THAT(Saved(), Contains(std::string("orlo call-history directory ") + path));
        }
    }
    EXPECT_THAT(Log(), Not(HasSubstr("is not a path within its storage")));
}

// On a router /tmp is memory, so whatever the daemon writes for a caller that has given up must go.
TEST_F(HistoryExport, ACopyThatComesAfterItsWaitIsDeleted)
{
    auto const timeOut = [this](std::string const& path) { ExpectTimeOut(path); };
    struct {
        char const* how;
        std::function<void(std::string const&)> endWait;
        std::function<void(std::string const&)> afterwards; // once the daemon has written it
    } const cases[] = {
        {"reported after the time-out", timeOut,
         [this](std::string const& path) { Report(path, "success"); }},
        {"reported as failed after a restart was called for",
         [this](std::string const& path) {
             // A new length changes the daemon's file and so calls for a restart, which ends the
             // wait before the time-out.
             Configure({"orlo call-history length 600"});
             ExpectFailure(path, " [0x89E600B2]");
         },
         [this](std::string const& path) { Report(path, "no space"); }},
        {"by a daemon that goes on without a word", timeOut,
         [this](std::string const&) { Clock().Advance(300000ms); }},
        {"by a daemon that then ends without a word", timeOut,
         [this](std::string const&) { EXPECT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1)); }},
        {"while the module is unloaded", timeOut, [this](std::string const&) { Stop(); }},
    };
    for (auto const& [how, endWait, afterwards] : cases) {
        // Each row starts afresh, since the ones before may have ended the daemon or stopped the
        // module.
        Restart();
        StartDaemon();
        std::string const path = Begin();
        endWait(path);
        // Writes the file again after the wait has ended, as a daemon that is slow would; a
        // deletion at the end of the wait alone does not pass the check.
        Root().Write(path, "calls\n");
        afterwards(path);
        // The deletion need not be finished when the last step returns, so it is given time.
        EXPECT_TRUE(Eventually([&] { return !Root().Exists(path); })) << how;
    }
}

TEST_F(HistoryExport, ALateCopyLeavesTheNextExportAlone)
{
    StartDaemon();
    // Two exports overlap here: the first has timed out but its file is still to come, the second
    // is waiting. The late report may remove its own file and must not end the other wait.
    std::string const late = Begin();
    ExpectTimeOut(late);

    std::string const next = Begin();
    Root().Write(late, "old calls\n");
    Report(late, "success");
    EXPECT_FALSE(Root().Exists(late));
    // The export still sleeping proves that the report of the old file did not wake it for good.
    EXPECT_TRUE(Clock().WaitForSleeper(15000ms)) << "the next export still waits";
    EXPECT_EQ(Root().Read(next), "calls\n");

    Report(next, "success");
    EXPECT_THAT(answer_.get(), testing::Not(HasSubstr("[0x")));
    EXPECT_EQ(Root().Read("/tmp/calls.csv"), "calls\n");
}

// A daemon that says twice that its start-up has ended still owes what it was asked for.
TEST_F(HistoryExport, ASecondReportOfTheSameStartSpoilsNoExport)
{
    StartDaemon();
    std::string const late = Begin();
    ExpectTimeOut(late);
    // A repeated start report must not make the module forget the file that is still owed, which
    // the report below has to delete.
    ReportStarted();
    Root().Write(late, "calls\n");
    Report(late, "success");
    EXPECT_FALSE(Root().Exists(late));

    std::string const waited = Begin();
    EXPECT_TRUE(Clock().WaitForSleeper(15000ms));
    // The same repetition during a wait: the export must go on and accept the success that
    // follows.
    ReportStarted();
    Report(waited, "success");
    Clock().Advance(15000ms); // which ends the wait of an export whose report was lost
    EXPECT_THAT(answer_.get(), Not(HasSubstr("[0x")));
    EXPECT_EQ(Root().Read("/tmp/calls.csv"), "calls\n");
}

// A storage is anybody's. A link on it, put there before it was mounted or while it is in use,
// would lead the daemon's writes into the router's own files.
TEST_F(History, ADirectoryWithALinkOnItsWayIsNeverGivenToTheDaemon)
{
    constexpr char const* SET = "orlo call-history directory USB:/calls";
    constexpr char const* MOUNT = "sim storage mount USB";
    // Each row sets up the storage, plants a link or a pipe in it and then does the step at which
    // the directory would be given to the daemon.
    struct {
        char const* road;
        Lines before; // the link is put on the storage after these, in place of what is there
        char const* link;
        char const* target; // none for a pipe
        Lines after;
        bool restart; // and then another daemon starts
        bool kept;    // the setting stays, to be tried at the next mount
        char const* warning;
    } const cases[] = {
        {"set while mounted",
         {MOUNT},
         "calls/orlo.history_calls",
         "../../../etc/startup-config",
         {SET},
         false,
         false,
         "orlo.history_calls in it is a symbolic link [0x89E40323]"},
        {"set, then mounted",
         {SET},
         "calls/orlo.phonebook",
         "../../../etc/startup-config",
         {MOUNT},
         false,
         true,
         "orlo.phonebook in it is a symbolic link [0x89E40323]"},
        {"in use when the next daemon starts",
         {MOUNT, SET},
         "calls/orlo.active_calls",
         "../../../etc/startup-config",
         {},
         true,
         true,
         "orlo.active_calls in it is a symbolic link [0x89E40323]"},
        {"set while mounted, with a pipe in place of a file",
         {MOUNT},
         "calls/orlo.history_calls",
         nullptr,
         {SET},
         false,
         false,
         "orlo.history_calls in it is not a regular file [0x89E40323]"},
        {"set, then mounted with a link on its way",
         {SET},
         "calls",
         "../../etc",
         {MOUNT},
         false,
         true,
         "it is not a directory within its storage [0x89E418DD]"},
        {"in use with a link on its way when the next daemon starts",
         {MOUNT, SET},
         "calls",
         "../../etc",
         {},
         true,
         true,
         "it is not a directory within its storage [0x89E418DD]"},
    };
    for (auto const& [road, before, link, target, after, restart, kept, warning] : cases) {
        SCOPED_TRACE(road);
        // The module is stopped before its storage is wiped, so that rows share neither files nor
        // a running daemon.
        Stop();
        Root().Write("/etc/startup-config", "");
        std::filesystem::remove_all(Root().Path("/media/USB"));
        Restart();
        // Marks the log, so that a warning from an earlier row cannot satisfy the check.
        size_t const logged = Log().size();
        StartDaemon();
        Configure(before);

        std::filesystem::path const place = Root().Path(std::string("/media/USB/") + link);
        // Takes away whatever is at the place, since neither a link nor a pipe can be created over
        // an existing entry, and then makes sure that its parent exists.
        std::filesystem::remove_all(place);
        std::filesystem::create_directories(place.parent_path());
        if (target != nullptr) {
            // The target is relative to the directory of the link: from media/USB/calls three
            // steps up lead to the root of the test, and from media/USB two do.
            std::filesystem::create_symlink(target, place);
        } else {
            ASSERT_EQ(mkfifo(place.c_str(), 0600), 0);
        }
        // Drops the commands sent before the link was planted, when the directory was still good
        // and may have been pushed.
        daemon_.TakeCommands();
        for (std::string const& line : after) {
            // Uses Run() and not Configure(), because some of these lines are meant to be refused.
            Run(line);
        }
        if (restart) {
            size_t const runs = daemon_.Runs(Kind::SUPERVISED).size();
            Configure({"no service orlo", "service orlo"});
            ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, runs + 1));
            ReportStarted();
        }
        // No command may name the storage at all, whatever else is sent, such as the default
        // directory.
        EXPECT_THAT(daemon_.TakeCommands(), Not(Contains(HasSubstr("/media/USB"))));
        EXPECT_THAT(Log().substr(logged),
                    HasSubstr(std::string("warning Orlo::Manager: call history directory "
                                          "USB:/calls is not used: ") +
                              warning));
        // A setting refused while the storage is mounted must not be saved, whereas one accepted
        // earlier stays as typed.
        EXPECT_EQ(kept, std::ranges::count(Saved(), SET) == 1);
    }
}
