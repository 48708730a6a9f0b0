/*
 * Drives an Rpc against a scripted daemon and checks the exact result codes, the commands that
 * arrive and the records that come back. A query test scripts the reply first, then calls Ask,
 * which runs the query into a fresh XML document and returns its code with the records as text.
 * Commands pile up in the daemon until TakeCommands, so a test drains them before it compares the
 * next batch. Tests of silence run the call in another thread and move a simulated clock. The last
 * two tests need no channel: they check values by running the checker program, and arguments by
 * their characters.
 */
#include "core/rpc.h"
#include "host/process/process.h"
#include "module/scripted_test.h"

using Orlo::Rpc;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using Reply = ScriptedDaemon::Reply;
using Part = Reply::Part;

// A channel of the test's own; the module's is idle.
class Channel : public ScriptedTest {
protected:
    enum class Query { CALLS, CONTACTS };

    struct Outcome {
        ReturnT result;
        std::string records;
    };

    // Limits a reply line in characters, not bytes: the records test passes 24 characters that
    // take 46 bytes, and fails 25 plain letters.
    static constexpr size_t LINE_MAX_LENGTH = 24;

    // Runs one query and gives its code with the records, which are "" if no element was added. A
    // timeout of 0ms leaves the wait to the Rpc, seen as 5000ms in the silent daemon test. The
    // command matters only to tests that read it back from the daemon.
    Outcome Ask(Query query, CString const& command = "get", Time::Span timeout = 0ms) const
    {
        // Two names make two columns: a third field in a line is dropped, and a line with one
        // field is incomplete.
        static constexpr CString FIELDS[] = {"a", "b"};

        Xml::Document document;
        Xml::Node const node = document.Root().AppendElement("response");
        ReturnT const result = query == Query::CALLS
                                   ? rpc_.GetCalls(command, FIELDS, LINE_MAX_LENGTH, node, timeout)
                                   : rpc_.GetContacts(command, LINE_MAX_LENGTH, node, timeout);
        Io::StringStream text;
        EXPECT_TRUE(document.Print(text));
        return {result, node.FirstElement() ? Compact(Text(text.Text())) : ""};
    }

    Rpc rpc_;
};

TEST_F(Channel, HoldsCommandsUntilTheyArePushedAndKeepsTheirOrder)
{
    // Before SetReady a plain command is refused at once, while a queued one is kept. Codes that
    // start with 0xCFFD count as failed, those with 0x0FFF do not.
    EXPECT_EQ(rpc_.SendCommand("refused"), ReturnT(0xCFFD004D));
    EXPECT_EQ(rpc_.SendCommandQueued("forgotten"), ReturnT(0x0FFF005E));
    rpc_.ClearQueuedCommands();

    Lines held; // more than a datagram queue takes at once
    while (held.size() < 40) {
        held.push_back("set " + std::to_string(held.size()));
        EXPECT_EQ(rpc_.SendCommandQueued(held.back()), ReturnT(0x0FFF005E));
    }
    // Being ready sends nothing by itself; the held commands wait for the push.
    rpc_.SetReady(true);
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre());

    rpc_.PushQueuedCommands();
    EXPECT_EQ(daemon_.TakeCommands(), held);

    // A second push finds the queue empty. Had it sent the 40 again, they would show up before "at
    // once" in the last check.
    rpc_.PushQueuedCommands();
    EXPECT_EQ(rpc_.SendCommandQueued("at once"), ReturnT(0x0FFF0031));
    // The exit command also closes the channel, so the next command gets the same refusal as
    // before SetReady.
    EXPECT_EQ(rpc_.SendCommandExitToBootloader(), ReturnT(0x0FFF0031));
    EXPECT_EQ(rpc_.SendCommand("too late"), ReturnT(0xCFFD004D));
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("at once", "exit bootloader"));
}

TEST_F(Channel, ReportsWhatWasNotSentAndNeverSendsItLater)
{
    daemon_.StopListening();
    EXPECT_FALSE(rpc_.SendCommandQueued("held").Failed());
    rpc_.SetReady(true);
    // The push fails to deliver "held" and drops it: the later push, with the daemon listening
    // again, must not bring it back.
    rpc_.PushQueuedCommands();
    EXPECT_EQ(rpc_.SendCommandQueued("direct"), ReturnT(0xCFFD0029));
    // The exit could not be sent, yet the channel is closed all the same, as the refusal after
    // ResumeListening shows.
    EXPECT_EQ(rpc_.SendCommandExit(), ReturnT(0xCFFD0029));

    daemon_.ResumeListening();
    rpc_.PushQueuedCommands();
    EXPECT_EQ(rpc_.SendCommand("after the exit"), ReturnT(0xCFFD004D));
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre());
}

TEST_F(Channel, QueryCarriesTheTokenAsItsFirstArgument)
{
    // Replies are used in the order they were scripted, so the contacts query gets "first". The
    // token goes in after the command's first word, and the rest, quotes included, follows
    // unchanged.
    daemon_.AnswerQuery({.token = "first"});
    daemon_.AnswerQuery({.token = "second"});
    EXPECT_EQ(Ask(Query::CONTACTS, "get_contacts").result, ReturnT(0x0FFF0192));
    EXPECT_EQ(Ask(Query::CALLS, "get_calls 1 \"a b\"").result, ReturnT(0x0FFF0102));
    EXPECT_THAT(daemon_.TakeCommands(),
                ElementsAre("get_contacts first", "get_calls second 1 \"a b\""));
}

TEST_F(Channel, QueryKeepsTheRecordsThatItCouldRead)
{
    std::string const call = "<call><a>1</a><b>2</b></call>";
    std::string const longest(LINE_MAX_LENGTH - 2, 'x');
    std::string wide;
    // Each letter takes two bytes in UTF-8, so the loop stops at 44 bytes, which are 22 letters.
    // With "1" and a tab that is exactly 24 characters.
    while (wide.size() < 2 * longest.size()) {
        wide += "ж";
    }
    // A reply gives its lines and then the count it announces, by default one that matches the
    // lines. Reading stops at the count, so two lines announced as 1 give one record and 0 gives
    // none. A failing line ends the query, but the records before it stay, as do the fields
    // already read of a short line.
    struct {
        Reply reply;
        uint32_t code;
        std::string records;
    } const cases[] = {
        {{{"1\t2", "1\t2\tsurplus"}}, 0x0FFF0102, call + call},
        {{{"1\t2", "1\t2"}, 1}, 0x0FFF0102, call},
        {{{"1\t2"}, 0}, 0x0FFF0102, ""},
        {{{"1\t2"}, 300}, 0x0FFF0102, call}, // a clean close before the count
        {{{"1\t" + longest}}, 0x0FFF0102, "<call><a>1</a><b>" + longest + "</b></call>"},
        {{{"1\t" + wide}}, 0x0FFF0102, "<call><a>1</a><b>" + wide + "</b></call>"},
        {{{"1\t2", "12\t" + longest}}, 0xCFFD00E1, call},
        {{{"1\t2", "3", "1\t2"}}, 0xCFFD00F4, call + "<call><a>3</a></call>"},
    };
    for (auto const& [reply, code, records] : cases) {
        SCOPED_TRACE(testing::PrintToString(reply.lines));
        daemon_.AnswerQuery(reply);
        Outcome const outcome = Ask(Query::CALLS);
        EXPECT_EQ(outcome.result, ReturnT(code));
        EXPECT_EQ(outcome.records, records);
    }

    daemon_.AnswerQuery({{"\t"}});
    EXPECT_EQ(Ask(Query::CALLS).result, ReturnT(0x0FFF0102)) << "empty fields count";
}

TEST_F(Channel, ContactHasOneTwoOrThreeNumbers)
{
    Lines const names = {"index",   "first_name",   "last_name", "number1",     "number1_type",
                         "number2", "number2_type", "number3",   "number3_type"};
    std::string line;
    std::string record;
    // The line grows by one field a round. Five, seven or nine fields end on a complete number
    // with its type; six leaves number2 without one and fails, though its fields are still
    // recorded. The tenth field is surplus and is dropped.
    for (size_t count = 1; count <= 10; ++count) {
        std::string const field = std::to_string(count);
        line += (line.empty() ? "" : "\t") + field;
        if (count <= names.size()) {
            record += "<" + names[count - 1] + ">" + field + "</" + names[count - 1] + ">";
        }
        bool const complete = count == 5 || count == 7 || count >= 9;

        daemon_.AnswerQuery({{line}});
        Outcome const outcome = Ask(Query::CONTACTS);
        EXPECT_EQ(outcome.result, ReturnT(complete ? 0x0FFF0192 : 0xCFFD0184)) << count;
        EXPECT_EQ(outcome.records, "<record>" + record + "</record>");
    }
}

TEST_F(Channel, QuerySaysAtWhichStepItFailed)
{
    struct {
        Query query;
        uint32_t connect, emptyToken, send, count;
    } const cases[] = {
        {Query::CALLS, 0xCFFD00A4, 0xCFFD00B3, 0xCFFD00C9, 0xCFFD00D0},
        {Query::CONTACTS, 0xCFFD011B, 0xCFFD012A, 0xCFFD0140, 0xCFFD0147},
    };
    for (auto const& [query, connect, emptyToken, send, count] : cases) {
        daemon_.StopServingQueries();
        EXPECT_EQ(Ask(query).result, ReturnT(connect));
        // Undoes the stop of the query side too, or the next query would fail at the connection
        // again.
        daemon_.ResumeListening();

        daemon_.AnswerQuery({.token = ""});
        EXPECT_EQ(Ask(query).result, ReturnT(emptyToken));

        daemon_.StopListening();
        EXPECT_EQ(Ask(query).result, ReturnT(send));
        daemon_.ResumeListening();
        EXPECT_THAT(daemon_.TakeCommands(), ElementsAre());

        daemon_.AnswerQuery({.sends = Part::TOKEN});
        EXPECT_EQ(Ask(query).result, ReturnT(count));
        // This query got its token and so sent its command, which would otherwise spoil the check
        // for no commands in the next row.
        daemon_.TakeCommands();
    }
}

TEST_F(Channel, SilentDaemonFailsTheQueryUnlessAllRecordsHaveCome)
{
    std::string const call = "<call><a>1</a><b>2</b></call>";
    // The timeout is what the query is given and the wait is what it should sleep for. In the last
    // row the daemon hangs only after the announced number of records, so the query succeeds.
    struct {
        Reply reply;
        Time::Span timeout, wait;
        uint32_t code;
        std::string records;
    } const cases[] = {
        {{.sends = Part::NOTHING, .hang = true}, 0ms, 5000ms, 0xCFFD00AE, ""},
        {{.sends = Part::TOKEN, .hang = true}, 15000ms, 15000ms, 0xCFFD00D0, ""},
        {{.lines = {"1\t2"}, .count = 2, .hang = true}, 0ms, 5000ms, 0xCFFD00FB, call},
        {{.lines = {"1\t2"}, .hang = true}, 0ms, 5000ms, 0x0FFF0102, call},
    };
    for (auto const& row : cases) {
        daemon_.AnswerQuery(row.reply);
        auto asked =
            std::async(std::launch::async, [&] { return Ask(Query::CALLS, "get", row.timeout); });
        // The command follows the token, so its arrival proves that the token was read. A daemon
        // that sends nothing gets no command to wait for.
        EXPECT_TRUE(row.reply.sends == Part::NOTHING || daemon_.WaitForCommand("get"));
        EXPECT_TRUE(Clock().WaitForSleeper(row.wait));

        // Each read has the whole time, and the one that was seen waiting may not be the last.
        EXPECT_TRUE(Eventually([&] {
            Clock().Advance(row.wait);
            return asked.wait_for(0s) == std::future_status::ready;
        }));
        Outcome const outcome = asked.get();
        EXPECT_EQ(outcome.result, ReturnT(row.code));
        EXPECT_EQ(outcome.records, row.records);
        daemon_.TakeCommands();
    }
}

TEST_F(Channel, SyntaxCheckTellsARejectedValueFromACheckThatDidNotRun)
{
    bool valid = false;
    // NONE is refused before a program is started: the list of runs below holds only the two later
    // checks.
    EXPECT_EQ(Rpc::SyntaxCheck("x", Rpc::CheckT::NONE, valid), ReturnT(0xCFFD019C));
    EXPECT_EQ(Rpc::SyntaxCheck("$(x) y", Rpc::CheckT::DIGIT_MAP, valid), ReturnT(0x0FFF01C8));
    EXPECT_TRUE(valid);

    // Status 1 means that the check ran and rejected the value, so the call succeeds and the
    // verdict is in valid. The runs below also show that "$(x) y" arrives as one argument, not
    // split or expanded.
    daemon_.SetExitStatus(Kind::CHECK, 1);
    EXPECT_EQ(Rpc::SyntaxCheck("z", Rpc::CheckT::SUBSTITUTE, valid), ReturnT(0x0FFF01C8));
    EXPECT_FALSE(valid);
    EXPECT_THAT(daemon_.Runs(Kind::CHECK),
                ElementsAre(Lines{"--check-digitmap", "$(x) y"}, Lines{"--check-substitute", "z"}));

    // 126 and 127 are what a shell or the loader says of a program that it could not run, and a
    // shell says 128 and the signal of a child that a signal ended. The others are the checker's.
    struct {
        int status;
        ReturnT result;
    } const statuses[] = {
        {2, ReturnT(0x0FFF01C8)},   {125, ReturnT(0x0FFF01C8)}, {126, ReturnT(0xCFFD01AD)},
        {127, ReturnT(0xCFFD01AD)}, {128, ReturnT(0x0FFF01C8)}, {129, ReturnT(0xCFFD01AD)},
        {139, ReturnT(0xCFFD01AD)}, {255, ReturnT(0xCFFD01AD)},
    };
    for (auto const& [status, result] : statuses) {
        daemon_.SetExitStatus(Kind::CHECK, status);
        valid = true;
        EXPECT_EQ(Rpc::SyntaxCheck("z", Rpc::CheckT::DIGIT_MAP, valid), result) << status;
        EXPECT_EQ(valid, result.Failed()) << status; // a check that did not run leaves it
    }

    valid = true;
    daemon_.SetExitStatus(Kind::CHECK, ScriptedDaemon::HANG);
    auto check = std::async(std::launch::async,
                            [&] { return Rpc::SyntaxCheck("x", Rpc::CheckT::DIGIT_MAP, valid); });
    EXPECT_TRUE(Clock().WaitForSleeper(5000ms));
    Clock().Advance(5000ms);
    EXPECT_EQ(check.get(), ReturnT(0xCFFD01BE));

    // A program that is not there gives the same code as statuses 126 and 127, and valid keeps its
    // value.
    ASSERT_TRUE(Io::SetProgramPath("orlo", Root().Path("/missing")));
    EXPECT_EQ(Rpc::SyntaxCheck("x", Rpc::CheckT::DIGIT_MAP, valid), ReturnT(0xCFFD01AD));
    EXPECT_TRUE(valid);

    // The line can be created without the checker, but a digit map that could not be checked is
    // refused and not stored.
    EXPECT_THAT(Run("orlo sip 1"), HasSubstr("created"));
    EXPECT_THAT(Run("digit-map x."), HasSubstr("[0xCFFD0075]"));
    EXPECT_EQ(CountOf(Run("show running-config"), "digit-map"), 0U);
}

TEST(CommandArgument, CannotPassForMoreThanOne)
{
    using enum Rpc::ArgumentT;

    // LAST refuses control characters but lets blanks and quotes through, BARE also refuses the
    // blank, and QUOTED allows the blank but refuses the quote. Letters outside ASCII pass all
    // three. The text with a NUL states its length, 3, since it would otherwise end at "a".
    struct {
        CString text;
        bool last, bare, quoted;
    } const cases[] = {
        {"Küche", true, true, true},        {"a b", true, false, true},
        {"a\"b", true, true, false},        {"a\nb", false, false, false},
        {"a\tb", false, false, false},      {"a\x7F", false, false, false},
        {{"a\0b", 3}, false, false, false},
    };
    for (auto const& [text, last, bare, quoted] : cases) {
        SCOPED_TRACE(Text(text));
        EXPECT_EQ(Rpc::IsSafeArgument(text, LAST), last);
        EXPECT_EQ(Rpc::IsSafeArgument(text, BARE), bare);
        EXPECT_EQ(Rpc::IsSafeArgument(text, QUOTED), quoted);
    }
}

} // namespace
