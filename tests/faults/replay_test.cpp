#include "faults/fault_host.h"

#include <map>

namespace {

class Replay : public testing::TestWithParam<unsigned> {};

TEST_P(Replay, RandomSettingsSurviveTheHost)
{
    constexpr int ROUNDS = 4;

    FaultHost host;
    RandomSettings random(GetParam());
    std::map<std::string, int> refusals;
    for (int round = 0; round < ROUNDS; ++round) {
        for (std::string const& setting : host.SetEverything(random).refused) {
            EXPECT_LT(++refusals[setting], ROUNDS) << "no value of the pool suits " << setting;
        }

        // A value that was typed back to its default is not always the same as none.
        for (std::string const& line : LinesOf(host.Run("show running-config @defaults=only"))) {
            if (random.OneIn(4)) {
                host.RunAtTheTop(line);
            }
        }

        // A line whose priority was reset keeps its place until the next sorting, which a replay
        // does anyway. Any change of a line's parameter brings it about.
        host.Configure({"orlo sip sorter", "login a", "no orlo sip sorter", "save"});
        host.Advance(FaultHost::APPLY_DELAY);
        std::string const saved = host.Saved();
        std::string const daemonConfig = host.DaemonConfig();

        host.Restart();
        EXPECT_EQ(host.StartMessages(), "");
        host.Advance(FaultHost::APPLY_DELAY);
        ASSERT_EQ(host.Run("show running-config"), saved);
        ASSERT_EQ(host.DaemonConfig(), daemonConfig);

        // Disabled lines of equal priority change places in a replay, as each comes in enabled and
        // is sorted before the others. So there is never more than one.
        for (std::string const& line : LinesOf(saved)) {
            if (line.starts_with("orlo sip ") && line.ends_with(" disable") &&
                CountOf(line, " ") == 3) {
                host.Configure({"no " + line});
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seed, Replay, testing::Range(0U, 4U));

} // namespace
