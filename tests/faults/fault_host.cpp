/*
 * Sets up a host whose cloud path leads through the working directory, so the constructor moves
 * the whole process into the root before it copies the example there. SetEverything runs the
 * groundwork first and then tries up to 400 lines for each setting, at the top level each time.
 * TellsOfFailure decides which of them count as accepted.
 */
#include "faults/fault_host.h"

#include <filesystem>

// The root has no name yet when the cloud needs one.
FaultHost::FaultHost(std::string startupConfig)
    : SystemTest(
          {.cloud = "file:///proc/self/cwd/cloud", .startupConfig = std::move(startupConfig)})
{
    std::filesystem::current_path(Root().Path("/"));
    std::filesystem::copy(EXAMPLE_CLOUD, "cloud", std::filesystem::copy_options::recursive);
}

std::string FaultHost::RunAtTheTop(std::string const& line)
{
    std::string answer = Run(line);
    GetSession().LeaveAllModes();
    return answer;
}

FaultHost::Round FaultHost::SetEverything(RandomSettings& random)
{
    constexpr unsigned TRIES = 400;

    Round round{RandomSettings::Groundwork()};
    for (std::string const& line : round.lines) {
        RunAtTheTop(line);
    }

    auto const set = [&](RandomSettings::Setting setting, bool no) {
        for (unsigned tries = 0; tries < TRIES; ++tries) {
            if (std::string line = random.LineFor(setting, no);
                !TellsOfFailure(RunAtTheTop(line))) {
                round.lines.push_back(std::move(line));
                return true;
            }
        }
        return false;
    };
    for (RandomSettings::Setting const setting : random.Shuffled()) {
        if (!set(setting, false)) {
            round.refused.push_back(RandomSettings::PathOf(setting));
        }
        if (setting->HasFlag(Command::NO_FORM) && random.OneIn(3)) {
            set(setting, true);
        }
    }
    return round;
}

bool TellsOfFailure(std::string const& answer)
{
    // The line end put in front lets the first line match too, while an "error: " in the middle of
    // a line does not count.
    return CountOf("\n" + answer, "\nerror: ") + CountOf("\n" + answer, "\nwarning: ") != 0;
}
