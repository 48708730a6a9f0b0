/*
 * Turns the command line into a map of options and does one job with it: checks a dial rule, boots
 * or updates the firmware, or runs the daemon. The checks come first because they need neither a
 * configuration nor a feedback channel. Exceptions from each of these steps end up in main, which
 * prints them and returns a failure.
 */
#include "daemon/daemon.h"
#include "daemon/dial_rule.h"
#include "daemon/firmware.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

using Options_ = std::map<std::string, std::string>;

constexpr std::string_view SWITCHES_[] = {"--debug", "--boot", "--force"};
constexpr std::string_view VALUED_[] = {"--config", "--notify",         "--device",
                                        "--update", "--check-digitmap", "--check-substitute"};

constexpr char const* USAGE_ =
    "usage: --config FILE --notify SOCKET [--debug] [--device TTY] [--boot | --update IMAGE "
    "[--force]], or --check-digitmap RULE, or --check-substitute RULE";

Options_ Parse_(Row const& words)
{
    Options_ options;
    for (size_t i = 0; i < words.size(); ++i) {
        // The entry is made before the word is known to be valid, which does no harm as an unknown
        // word throws. When an option is repeated, its last value stays.
        std::string& value = options[words[i]];
        // A valued option at the very end has no word to take; it then fails the switch test below
        // and ends in the usage text.
        if (std::ranges::count(VALUED_, words[i]) != 0 && i + 1 < words.size()) {
            value = words[++i];
        } else if (std::ranges::count(SWITCHES_, words[i]) == 0) {
            throw std::runtime_error(USAGE_);
        }
    }
    return options;
}

int Run_(Options_ const& options)
{
    for (char const* const check : {"--check-digitmap", "--check-substitute"}) {
        if (options.contains(check)) {
            return DialRule::IsValid(options.at(check)) ? EXIT_SUCCESS : EXIT_FAILURE;
        }
    }
    if (!options.contains("--config") || !options.contains("--notify")) {
        throw std::runtime_error(USAGE_);
    }

    Config const config(options.at("--config"));
    Feedback const feedback(options.at("--notify"));
    if (options.contains("--boot")) {
        Firmware::Boot(feedback);
        return EXIT_SUCCESS;
    }
    if (options.contains("--update")) {
        // Just the presence of a device selects the FXS kind; its value plays no part in an
        // update.
        auto const kind = options.contains("--device") ? Adapter::Kind::FXS : Adapter::Kind::DECT;
        Firmware::Update(feedback, kind, options.at("--update"));
        return EXIT_SUCCESS;
    }

    // Every change is on disk as soon as it is made, so there is nothing to finish.
    signal(SIGTERM, [](int) { _exit(EXIT_SUCCESS); });
    return Daemon::Run(config, feedback);
}

} // namespace

int main(int count, char** words)
{
    // Writing to a peer that has closed its end now fails with EPIPE instead of killing the
    // process.
    signal(SIGPIPE, SIG_IGN);
    try {
        return Run_(Parse_({words + 1, words + count}));
    } catch (std::exception const& error) {
        fprintf(stderr, "orlo: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
