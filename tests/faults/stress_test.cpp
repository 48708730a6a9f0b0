/*
 * Drives one host from many threads at once and checks that the daemon gets ready again after each
 * round but the last, and that Stop leaves no child process. A ticker and three users run
 * throughout, each user in its own session. Every round adds three short-lived threads and kills
 * the children under them. All threads are joined before the host stops.
 */
#include "faults/fault_host.h"
#include "support/children.h"

#include <csignal>

namespace {

using Lines = std::vector<std::string>;

// Runs the lines over and over, in a session of its own, whatever they answer.
std::jthread Repeat(Lines lines)
{
    return std::jthread([lines = std::move(lines)](std::stop_token const& stop) {
        Command::Session session;
        for (size_t index = 0; !stop.stop_requested(); ++index) {
            TestHost::Run(session, lines[index % lines.size()]);
            std::this_thread::sleep_for(1ms); // lets the others have the locks
        }
    });
}

std::jthread Once(Lines lines)
{
    // Takes no stop token, so the destructor's request has no effect and the join waits until
    // every line has run.
    return std::jthread([lines = std::move(lines)] {
        Command::Session session;
        for (std::string const& line : lines) {
            TestHost::Run(session, line);
        }
    });
}

TEST(Stress, TheDaemonComesBackAfterEverythingAtOnceAndTheModuleUnloads)
{
    constexpr size_t ROUNDS = 12;
    char const* const adapters[] = {"dect", "BR-5210", "dect", "HB-5211 boot"};

    FaultHost host;
    host.Configure(RandomSettings::Groundwork());
    host.Configure({"service orlo", "sim internet up"});
    RandomSettings random(1);
    {
        // Declared before the users and so destroyed after them: the clock keeps going until their
        // last commands have come back.
        std::jthread const ticker([&host](std::stop_token const& stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(5ms);
                host.Clock().Advance(100ms);
            }
        });
        std::jthread const users[] = {
            Repeat({"show orlo status", "show orlo sip-lines", "show orlo try-dial 1 555",
                    "show orlo call-history", "show orlo handsets", "show orlo report"}),
            Repeat({"show orlo status", "show orlo active-calls", "show orlo sip-profiles",
                    "show orlo try-dial-ext 555", "copy dect:call-history.csv flash:", "save"}),
            Repeat({"orlo rpc \"sim call in 555 3\"", "sim button DectHandsetRegistrationToggle",
                    "orlo rpc \"sim register\"", "orlo rpc \"sim line 0 403 failed\"",
                    "sim wan eth0 192.0.2.1", "sim storage mount stick", "sim wan down",
                    "sim storage unmount stick"}),
        };

        for (size_t round = 1; round <= ROUNDS; ++round) {
            Lines settings;
            for (RandomSettings::Setting const setting : random.Shuffled()) {
                if (random.OneIn(8) && RandomSettings::PathOf(setting).starts_with("orlo sip ")) {
                    settings.push_back(random.LineFor(setting, random.OneIn(3)));
                }
            }
            // The name differs in each round, from user1 to user12, so there is a change even if
            // all the random lines are refused.
            settings.push_back("orlo sip 1 login user" + std::to_string(round));
            {
                // Joined at the end of this block, after the kill. So "service orlo" has run and
                // an adapter has been added again before the wait for the daemon. Round 1 adds
                // "BR-5210", round 4 "dect".
                std::jthread const troubles[] = {
                    Once(settings),
                    Once({"sim usb remove", std::string("sim usb add ") + adapters[round % 4]}),
                    Once({"no service orlo", "service orlo"}),
                };
                for (pid_t const child : ChildrenOf(getpid())) {
                    kill(child, SIGKILL);
                }
            }
            if (round < ROUNDS) { // the unloading finds the last one in full swing
                ASSERT_TRUE(host.WaitUntilReady()) << "round " << round << "\n" << host.Log();
            }
        }
    }
    host.Stop();
    EXPECT_THAT(ChildrenOf(getpid()), testing::IsEmpty());
}

} // namespace
