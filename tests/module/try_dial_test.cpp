/*
 * Drives the console's try-dial and try-dial-ext requests against a scripted daemon. A request
 * blocks until a reply, an error, a timeout or the daemon's end, so Ask runs it aside and hands
 * back its future. The test then plays the daemon's part with events, moves the clock by hand
 * where time matters, and reads what the request printed through Outcome. Several requests are
 * kept open together to show which of them an event ends.
 */
#include "module/scripted_test.h"

using std::string;
using testing::HasSubstr;
using testing::IsEmpty;

class TryDial : public ScriptedTest {
protected:
    using Answer = std::future<string>;

    TryDial()
    {
        // The order gives the numbers that the daemon uses: a is line0, b is line1, c is line2,
        // and line3 does not exist. Only a is reported below, so b stays unavailable, and
        // "disable" applies to c, the line configured last.
        Configure({"orlo sip a", "name Desk", "orlo sip b", "orlo sip c", "disable"});
        StartDaemon();
        ReportHandset("0011223344", 3);
        ReportLine(0);
        // Drops what the start has sent, so that the tests see only their own commands.
        daemon_.TakeCommands();
    }

    // Returns once the daemon has the command.
    Answer Ask(string const& line, string const& command)
    {
        Answer answer = RunAside("show orlo " + line);
        EXPECT_EQ(daemon_.WaitForCommand("try_dial"), command);
        // "try_dial" also finds "try_dial_ext", so a command left here could be taken for that of
        // the next request.
        daemon_.TakeCommands();
        return answer;
    }

    // The console takes the handset's long id, but the daemon gets 3, the number reported for it
    // above, and answers as "hs3". A port is "1" in both directions.
    Answer AskHandset() { return Ask("try-dial 0011223344 100", "try_dial 3 100"); }
    Answer AskPort() { return Ask("try-dial 1 100", "try_dial 1 100"); }
    Answer AskAll() { return Ask("try-dial-ext 100", "try_dial_ext 100"); }

    void Reply(string const& source, string const& dest, string const& dialed = "100")
    {
        Send("status",
             {{"system", "try_dial"}, {"source", source}, {"dialed", dialed}, {"dest", dest}});
    }

    void ReplyForAll(ScriptedDaemon::Fields fields)
    {
        fields.insert(fields.end(), {{"system", "try_dial_ext"}, {"dialed", "100"}});
        Send("status", fields);
    }

    // A request that does not end is made to time out, so that the test fails instead of hanging.
    string Outcome(Answer answer)
    {
        // The 30 seconds are real time, while the 5000 ms move the test's clock by the longest
        // timeout that a request has here.
        if (answer.wait_for(30s) != std::future_status::ready) {
            Clock().Advance(5000ms);
        }
        return Compact(answer.get());
    }

    // Shows the configured name; a line without one, such as b, shows its id instead.
    string const LINE_A = "<line>a</line><line_id>a</line_id><line_name>Desk</line_name>"
                          "<status>registered</status><code>200</code>"
                          "<description>OK</description>";
    string const NOTHING;
};

TEST_F(TryDial, AReplyEndsOnlyTheRequestThatItAnswers)
{
    // A destination that is no configured line, or none at all, still ends the request, with an
    // empty answer.
    std::pair<char const*, string> const cases[] = {
        {"line1", "<line>b</line><line_id>b</line_id><line_name>b</line_name>"
                  "<status>unavailable</status>"},
        {"line2", "<line>c</line><line_id>c</line_id><line_name>c</line_name>"
                  "<status>disabled</status>"},
        {"line3", NOTHING},
        {"", NOTHING},
    };
    for (auto const& [dest, outcome] : cases) {
        Answer handset = AskHandset();
        Answer port = AskPort();

        // The right phone with another dialed number: the handset's request has to stay open, or
        // it could not get LINE_A below.
        Reply("hs3", "line1", "999");
        Reply("1", dest);
        EXPECT_EQ(Outcome(std::move(port)), outcome) << dest;
        Reply("hs3", "line0");
        EXPECT_EQ(Outcome(std::move(handset)), LINE_A) << dest;
    }
}

TEST_F(TryDial, AnErrorEndsTheRequestsOfThePhoneThatItNames)
{
    // "try_dial 1 100" names port 1 and so spares the handset. A phone that nobody waits for, or a
    // command without a phone, cannot be assigned and ends both requests.
    struct {
        char const *severity, *system, *code, *warning;
        bool endsBoth;
    } const cases[] = {
        {"medium", "try_dial", "1", "invalid handset id: 1", false},
        {"high", "input", "try_dial 1 100", "try-dial command error", false},
        {"high", "input", "try_dial 5 100", "try-dial command error", true},
        {"high", "input", "try_dial", "try-dial command error", true},
    };
    for (auto const& [severity, system, code, warning, endsBoth] : cases) {
        // The log grows over the cases and three of them share a warning, so only the difference
        // shows that this case wrote it exactly once.
        size_t const warnings = CountOf(Log(), warning);
        Answer handset = AskHandset();
        Answer port = AskPort();

        // An error about another command must end nothing; where only the port's request is to
        // end, the handset's later LINE_A proves it.
        Send("error", {{"severity", "high"}, {"system", "input"}, {"code", "paging 3"}});
        Send("error", {{"severity", severity}, {"system", system}, {"code", code}});
        EXPECT_EQ(Outcome(std::move(port)), NOTHING) << code;
        if (!endsBoth) {
            Reply("hs3", "line0");
        }
        EXPECT_EQ(Outcome(std::move(handset)), endsBoth ? NOTHING : LINE_A) << code;
        EXPECT_EQ(CountOf(Log(), warning), warnings + 1) << code;
    }
}

TEST_F(TryDial, EachRequestTimesOutByItself)
{
    Answer plain = AskPort();
    Answer extended = AskAll();
    // Both requests must be asleep before the clock moves, or one could start its wait afterwards
    // and end later than expected.
    EXPECT_TRUE(Clock().WaitForSleeper(2000ms));
    EXPECT_TRUE(Clock().WaitForSleeper(5000ms));

    Clock().Advance(2000ms);
    EXPECT_THAT(Outcome(std::move(plain)),
                HasSubstr("failed to try_dial 100 via 1: timed out [0x89E5014C]"));
    Reply("1", "line0"); // too late for anybody
    // The extended request has 5000 - 2000 = 3000 ms left, and neither the other's timeout nor the
    // late reply has changed that.
    EXPECT_TRUE(Clock().WaitForSleeper(3000ms));

    Clock().Advance(3000ms);
    EXPECT_THAT(Outcome(std::move(extended)),
                HasSubstr("failed to try_dial ext 100: timed out [0x89E50150]"));
}

TEST_F(TryDial, TheDaemonsEndReleasesEveryRequest)
{
    Answer plain = AskPort();
    Answer extended = AskAll();

    // Requests that already wait end with an empty answer, while those made afterwards are refused
    // with an error.
    EXPECT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    EXPECT_EQ(Outcome(std::move(plain)), NOTHING);
    EXPECT_EQ(Outcome(std::move(extended)), NOTHING);
    EXPECT_THAT(Run("show orlo try-dial 1 100"), HasSubstr("is not running [0xCFFD0E25]"));
    EXPECT_THAT(Run("show orlo try-dial-ext 100"), HasSubstr("is not running [0xCFFD0E8C]"));
}

TEST_F(TryDial, WhatCannotBeAskedIsRefusedAtOnce)
{
    EXPECT_THAT(Run("show orlo try-dial 3 100"), HasSubstr("phone \"3\" not found [0x89E5014A]"));
    // The escape stands for a line feed, which would split the number into a second daemon
    // command, "exit". The check below that no command was sent covers this too.
    EXPECT_THAT(Run("show orlo try-dial 1 \"1\\x0Aexit\""), HasSubstr("[0x89E5014B]"));
    EXPECT_THAT(Run("show orlo try-dial-ext \"1\\x0Aexit\""), HasSubstr("[0x89E5014F]"));
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());

    // Now the phone and number are fine and only the sending fails, which gives the same code as a
    // number that cannot be sent.
    daemon_.StopListening();
    EXPECT_THAT(Run("show orlo try-dial 1 100"), HasSubstr("try_dial 100 via 1 [0x89E5014B]"));
    daemon_.ResumeListening();
}

TEST_F(TryDial, ExtendedRepliesGoToTheOldestRequestFirst)
{
    // An extended reply names no asking phone, so with equal numbers only the order of asking can
    // assign it.
    Answer first = AskAll();
    Answer second = AskAll();
    Answer third = AskAll();

    // Each digit of a dest field is a line number, and their order is kept: "10" gives line1 (b),
    // then line0 (a). A "-" gives a handset without lines. Names and statuses are optional, and a
    // missing name falls back to "hs2" or "line1".
    ReplyForAll({{"dest_hs2", "-"},
                 {"dest_hs6", "10"},
                 {"name_hs6", "Hall"},
                 {"name_line0", "Desk"},
                 {"status_line0", "registered"}});
    ReplyForAll({{"dest_hs1", "1x"}});
    // For hs2 the 0 is valid but the 5 is no line, so the whole handset is dropped, while hs1
    // before it is kept.
    ReplyForAll({{"dest_hs1", "0"}, {"dest_hs2", "05"}});

    EXPECT_EQ(Outcome(std::move(first)),
              "<number>100</number><handset><name>hs2</name></handset><handset><name>Hall</name>"
              "<line><id>b</id><name>line1</name></line>"
              "<line><id>a</id><name>Desk</name><status>registered</status></line></handset>");
    // A handset that the reply got wrong is left out, and ends the answer.
    EXPECT_EQ(Outcome(std::move(second)),
              "warning: Orlo::Sip: try_dial_ext response format error: dest_hs1 = \"1x\" "
              "[0x89E50151]<number>100</number>");
    EXPECT_EQ(Outcome(std::move(third)),
              "error: Orlo::Sip: line \"5\" not found [0xCFFD0F08]<number>100</number>"
              "<handset><name>hs1</name><line><id>a</id><name>line0</name></line></handset>");
}

TEST_F(TryDial, TenLinesMakeTenDigits)
{
    // Seven lines, d to j, join a, b and c, so that the numbers run from 0 to 9 and each still
    // fits one digit.
    for (char id = 'd'; id <= 'j'; ++id) {
        Configure({string("orlo sip ") + id});
    }
    Answer answer = AskAll();
    ReplyForAll({{"dest_hs1", "9876543210"}});

    EXPECT_EQ(CountOf(Outcome(std::move(answer)), "<line>"), 10U);
}
