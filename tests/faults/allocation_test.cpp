// Each allocation fails in turn, on whichever thread it is made. The sanitizers see the leaks.

#include "faults/fault_host.h"
#include "support/failing_allocation.h"

#include <algorithm>
#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

// What needs a new host for every allocation is dealt out to so many tests, to keep each one short.
constexpr size_t SHARES = 4;

// Counts through the allocations of some work, until it gets by without the next one.
class Famine {
public:
    Famine() = default;
    // The shares interleave. Share 2 with a stride of 7 begins at allocation 15 and goes on to 43
    // and 71; the four shares together take 1, 8, 15, 22, 29 and so on, none of them twice.
    explicit Famine(size_t share, size_t stride = 1)
        : nth_(share * stride + 1), step_(SHARES * stride)
    {}

    // struck_ starts out true to let the first round run. The loop ends after a round that did not
    // reach its allocation, and so ran undisturbed, or at the first failed expectation.
    bool GoesOn() const { return struck_ && !testing::Test::HasFailure(); }
    bool Struck() const { return struck_; } // the last time

    template <class Work>
    void Strike(Work work)
    {
        // The message is built before `failing` exists, so its allocations do not count. The trace
        // outlives this call, so that the expectations a caller makes afterwards still name the
        // allocation.
        trace_.emplace(__FILE__, __LINE__, "allocation " + std::to_string(nth_));
        FailingAllocation const failing(nth_, FailingAllocation::Threads::ALL);
        work(failing);
        struck_ = failing.Happened();
        nth_ += step_;
    }

    std::string Run(FaultHost& host, std::string const& line)
    {
        std::string answer;
        Strike([&](auto&) { answer = host.Run(line); });
        return answer;
    }

private:
    size_t nth_ = 1;
    size_t step_ = 1;
    bool struck_ = true;
    std::optional<testing::ScopedTrace> trace_;
};

bool LogTellsOfFailure(TestHost const& host)
{
    std::string const log = host.Root().Log();
    return CountOf(log, " error ") + CountOf(log, " warning ") != 0;
}

void EmptyTheLog(TestHost const& host)
{
    std::filesystem::resize_file(host.Root().Path("/var/log/messages"), 0);
}

// Gives the lines that were accepted.
Lines SetEverything(FaultHost& host, unsigned seed = 1)
{
    RandomSettings random(seed);
    Lines accepted = host.SetEverything(random).lines;
    host.Advance(FaultHost::APPLY_DELAY);
    return accepted;
}

// True if nothing is lost that the change should not touch. With "a" and "b" in `one` and "a" and
// "c" in `other`, the state has to hold "a", while "b" may be gone and "c" may be missing.
bool KeepsWhatBothHave(std::string const& state, std::string const& one, std::string const& other)
{
    return state == one || std::ranges::all_of(LinesOf(one), [&](std::string const& line) {
               return CountOf(other, line + "\n") == 0 || CountOf(state, line + "\n") != 0;
           });
}

class OutOfMemory : public testing::TestWithParam<size_t> {};

TEST_P(OutOfMemory, TheModuleStartsWholeOrSaysThatItDoesNot)
{
    std::string const defaults = FaultHost().Run("show running-config @defaults=yes");

    for (Famine famine(GetParam()); famine.GoesOn();) {
        TestHost host({.module = TestHost::ModulePath(), .boot = false});
        bool failed = false;
        famine.Strike([&](auto&) { failed = host.Module().Initialize().Failed(); });

        // The name of the user agent is the one thing that it would rather do without.
        bool const nameless = CountOf(host.Root().Log(), "user agent name: \n") != 0;
        // A round goes unchecked only if the allocation failed and the module owned up to it, by a
        // failed Initialize or by a missing name along with a logged error or warning. A start
        // that claims success has to show the same defaults as an undisturbed one.
        if (!famine.Struck() || !(failed || (nameless && LogTellsOfFailure(host)))) {
            EXPECT_EQ(host.Run("show running-config @defaults=yes"), defaults);
        }
    }
}

TEST_P(OutOfMemory, ASettingIsChangedOrItsFailureCostsNoOther)
{
    // In the second round most settings have a value to lose.
    Lines lines;
    {
        FaultHost host;
        lines = SetEverything(host);
        std::ranges::copy(SetEverything(host, 2), std::back_inserter(lines));
    }
    Lines states;
    {
        // A run without failures: states[i] is the configuration that has to follow line i. Share
        // 1 records those at 1, 5, 9 and so on; the other lines get an empty string, which keeps
        // the indexes equal.
        FaultHost host;
        for (size_t index = 0; index < lines.size(); ++index) {
            host.RunAtTheTop(lines[index]);
            states.push_back(index % SHARES == GetParam() ? host.Run("show running-config") : "");
        }
    }

    FaultHost host;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (index % SHARES != GetParam()) {
            host.RunAtTheTop(lines[index]);
            continue;
        }
        std::string const before = host.Run("show running-config");
        std::string const& after = states[index];
        // Here the lines are dealt out and not the allocations, so this Famine takes every
        // allocation of its line. The retries share one host, and what an earlier one left behind
        // must still fit `before` and `after`.
        for (Famine famine; famine.GoesOn();) {
            std::string const answer = famine.Run(host, lines[index]);
            host.GetSession().LeaveAllModes();
            std::string const state = host.Run("show running-config");
            // The change is made, so a further try would start from the new value. If the line
            // changes nothing, `before` equals `after`, and the loop goes on until no allocation
            // fails.
            if (state == after && state != before) {
                break;
            }
            // Of two values that one line sets, a failure may leave the first one changed.
            EXPECT_TRUE(state == after || (famine.Struck() && TellsOfFailure(answer) &&
                                           KeepsWhatBothHave(state, before, after)))
                << lines[index] << "\n"
                << answer;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Share, OutOfMemory, testing::Range<size_t>(0, SHARES));

TEST(OutOfMemoryInWriting, ASaveIsWholeOrRefused)
{
    FaultHost host;
    SetEverything(host);
    std::string const whole = host.Run("show running-config");

    for (Famine famine; famine.GoesOn();) {
        host.Root().Write("/etc/startup-config", "old\n");
        bool const refused = TellsOfFailure(famine.Run(host, "save"));
        // The old content is right only when the save both lost an allocation and said so. A save
        // that got over the loss, or had none, must have written the whole configuration.
        EXPECT_EQ(host.Saved(), refused && famine.Struck() ? "old\n" : whole);
    }
}

TEST(OutOfMemoryInWriting, TheDaemonsFileIsWholeOrTheOldOne)
{
    FaultHost host;
    SetEverything(host);
    std::string const whole = host.DaemonConfig();

    for (Famine famine; famine.GoesOn();) {
        // The two lines cancel out but still make the file due for writing, so its content can be
        // compared with `whole`. The write comes with the Advance below, which leaves time to put
        // the old content in place.
        host.Configure({"orlo add-to-config a=1", "no orlo add-to-config"});
        host.Root().Write("/var/run/orlo.conf", "old\n");
        EmptyTheLog(host);
        famine.Strike([&](auto&) { host.Advance(FaultHost::APPLY_DELAY); });
        // One outcome passes without comparison: the allocation failed, the log tells of it and
        // the old file is untouched. A file cut short is neither old nor whole and fails the test.
        if (!famine.Struck() || !LogTellsOfFailure(host) || host.DaemonConfig() != "old\n") {
            EXPECT_EQ(host.DaemonConfig(), whole);
        }
    }
}

constexpr char const* IN_SERVICE = "schedule night\n"
                                   "service orlo\n"
                                   "orlo sip 1\n"
                                   "orlo sip 1 name \"A line with a long name\"\n"
                                   "orlo sip 1 dnd\n"
                                   "orlo sip 1 dnd-schedule night\n"
                                   "orlo call-history directory stick:/calls\n";

void Plug(FaultHost& host)
{
    host.Configure({"sim usb add dect"});
    EXPECT_TRUE(host.WaitUntilReady());
}

// What the daemon said may be lost with the allocation, and then only the clock ends the wait.
std::jthread HurryAfterLoss(FaultHost& host, FailingAllocation const& failing)
{
    // Allocations count on whichever thread they are made, so the start of this thread and its
    // polling are both exempt; they could use up the failure meant for the query. The thread
    // refers to `host` and `failing`, which must outlive it.
    FailingAllocation::Exempt const exempt;
    return std::jthread([&](std::stop_token const& stop) {
        FailingAllocation::Exempt const also;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
            if (failing.Happened() && CountOf(host.Log(), "dropped a message") != 0) {
                host.Clock().Advance(1s);
            }
        }
    });
}

// The daemon times a call in progress by the real clock.
std::string WithoutDuration(std::string answer)
{
    // Cuts from the opening tag up to the slash of the closing one. The rest is no longer XML, but
    // both answers are cut the same way before they are compared. An answer without a duration
    // stays as it is.
    if (size_t const start = answer.find("<duration>"); start != std::string::npos) {
        answer.erase(start, answer.find('/', start) - start);
    }
    return answer;
}

class OutOfMemoryInQuery : public testing::TestWithParam<char const*> {};

TEST_P(OutOfMemoryInQuery, TheAnswerIsWholeOrSaysThatItIsNot)
{
    FaultHost host(IN_SERVICE);
    host.Root().Write("/cards.vcf", "BEGIN:VCARD\nN:Montgomery-Smith;Alexandra\n"
                                    "TEL;TYPE=CELL:5551234\nEND:VCARD\n");
    host.Configure({"orlo sip 1 blacklist 555555555555555x|666", "orlo sip 1 whitelist 777"});
    host.Advance(FaultHost::APPLY_DELAY);
    Plug(host);

    // The answer to "status" comes behind whatever the daemon was told before.
    host.Configure({"orlo dect base handset-register", "orlo rpc \"sim register 0123456789\"",
                    "show orlo status", "orlo sip 1 outgoing-mask 0123456789",
                    "orlo rpc \"sim history 2\"", "orlo rpc \"sim active in 5551234\"",
                    "orlo phonebook import /cards.vcf replace", "show orlo status"});
    std::string const whole = host.Configure({GetParam()});

    for (Famine famine; famine.GoesOn();) {
        std::string answer;
        // HurryAfterLoss looks for a dropped message in the log, and one from an earlier round
        // would set the clock going without need.
        EmptyTheLog(host);
        famine.Strike([&](FailingAllocation const& failing) {
            std::jthread const hurry = HurryAfterLoss(host, failing);
            answer = host.Run(GetParam());
        });
        // TellsOfFailure sees only the starts of lines, so "out of memory" is also looked for
        // anywhere within the answer.
        if (!famine.Struck() ||
            !(TellsOfFailure(answer) || CountOf(answer, "out of memory") != 0)) {
            EXPECT_EQ(WithoutDuration(answer), WithoutDuration(whole));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Each, OutOfMemoryInQuery,
    testing::Values("show orlo info", "show orlo status", "show orlo handsets",
                    "show orlo sip-lines", "show orlo fxs", "show orlo fxs-ports",
                    "show orlo cadences", "show orlo blacklist 1", "show orlo whitelist 1",
                    "show orlo active-calls", "show orlo call-history", "show orlo phonebook",
                    "show orlo try-dial 0123456789 5551234", "show orlo try-dial-ext 5551234",
                    "show orlo sip-profiles", "show orlo report", "show dashboard", "orlo sip 1 ?",
                    "orlo phonebook import /cards.vcf replace",
                    "ls dect:", "copy dect:call-history.csv flash:calls.csv"));

// Something that goes on after the lines that set it off have been answered.
struct Happening {
    char const* name;
    Lines lines;
    char const* query; // whose answer holds the sign once it is over
    char const* sign;
    Time::Span pace = 0ms; // of the clock, from one look to the next
};

void PrintTo(Happening const& happening, std::ostream* out)
{
    *out << happening.name;
}

// Each trial starts a host and its daemons, which takes a sanitizer or an emulator so long that
// there only every seventh allocation fails, unless EVERY_ALLOCATION is set.
size_t Stride()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__mips__)
    return getenv("EVERY_ALLOCATION") != nullptr ? 1 : 7;
#else
    return 1;
#endif
}

class OutOfMemoryInHappening : public testing::TestWithParam<std::tuple<Happening, size_t>> {};

TEST_P(OutOfMemoryInHappening, ItComesToItsEndOrTheLogSaysWhyNot)
{
    Happening const& happening = std::get<Happening>(GetParam());

    for (Famine famine(std::get<size_t>(GetParam()), Stride()); famine.GoesOn();) {
        FaultHost host(IN_SERVICE);
        Plug(host);
        // A warning from the start would otherwise pass as the reason why the happening does not
        // end.
        EmptyTheLog(host);
        famine.Strike([&](FailingAllocation const& failing) {
            for (std::string const& line : happening.lines) {
                host.Run(line);
            }
            // From here on this thread only looks, and its queries must not take the failure away
            // from the threads that carry the happening on. The wait stays within the strike, as
            // those threads may reach the allocation after the lines were answered.
            FailingAllocation::Exempt const exempt;
            EXPECT_TRUE(Eventually([&] {
                host.Clock().Advance(happening.pace);
                return CountOf(host.Run(happening.query), happening.sign) != 0 ||
                       (failing.Happened() && LogTellsOfFailure(host));
            })) << host.Log();
        });
    }
}

// clang-format off
Happening const HAPPENINGS[] = {
    {"Restart", {"orlo sip 1 login bob"}, "show orlo sip-lines", "<status>registered", 500ms},
    {"Crash", {"orlo rpc \"sim crash\""}, "show orlo report", "\"fails_restarts\": 1"},
    {"Registration", {"sim button DectHandsetRegistrationToggle", "orlo rpc \"sim register 0123456789\""},
     "show running-config", "incoming-mask 0123456789"},
    {"Call", {"orlo rpc \"sim call in 5551234 30\""}, "show orlo report", "duration\": 30"},
    {"Schedule", {"sim schedule night start", "no schedule night"}, "show log", "delete SIP schedule"},
    {"Storage", {"sim storage mount stick"}, "orlo call-history dump", "/media/stick/calls"},
    {"AnotherAdapter", {"sim usb remove", "sim usb add BR-5210 boot"}, "show dashboard", "FXS_PLUGGED 1"},
    {"FirmwareUpdate", {"sim internet up", "orlo rpc \"sim firmware 0400\""},
     "show log", "firmware update stopped", 200ms},
    {"Report", {"sim wan eth0 192.0.2.1", "sim key NTP_CLIENT 2",
                "sim notify dr1 \"<r delay=\\\"0s\\\" reports=\\\"orlo\\\"/>\""},
     "ls /cloud/report", "orlo.json", 1ms},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Each, OutOfMemoryInHappening,
                         testing::Combine(testing::ValuesIn(HAPPENINGS),
                                          testing::Range<size_t>(0, SHARES)));

} // namespace
