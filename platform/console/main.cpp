/*
 * Turns the command line into the router's options, then has a Console boot that router and answer
 * the standard input. The order in main matters: the standard descriptors are filled before other
 * files are opened, and the signals are held before threads start. The exit status is 0 for
 * success or --help, 2 for a command line that is refused, and EXIT_FAILURE otherwise.
 */
#include "console/console.h"
#include "console/router.h"
#include "console/standard_streams.h"
#include "host/command/answer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

namespace {

constexpr int EXIT_USAGE_ = 2;

constexpr char const* USAGE_ =
    "usage: orlo-host [--root DIR] [--daemon PATH] [--cloud URL] [--region CODE]\n"
    "  --root DIR     the directory that stands for the router's / (default: .root)\n"
    "  --daemon PATH  the telephony daemon (default: the orlo beside this program)\n"
    "  --cloud URL    the cloud's base URL, https:// or file:// (default: no cloud)\n"
    "  --region CODE  the router's region (default: EA)\n";

enum class Intent { RUN, HELP, MISTAKE };

Intent Refuse_(char const* reason)
{
    std::fprintf(stderr, "orlo-host: %s\n", reason);
    return Intent::MISTAKE;
}

Intent ReadOptions_(int count, char** arguments, Router::Options& options)
{
    // getopt_long gives the position in these tables.
    std::string* const values[] = {&options.root, &options.daemon, &options.cloud, &options.region};
    // The last field is the index into values: `--region US` returns 3 and so sets options.region.
    // A new option needs the same place in both tables, and the empty entry has to stay last.
    constexpr option KNOWN[] = {
        {"root", required_argument, nullptr, 0},  {"daemon", required_argument, nullptr, 1},
        {"cloud", required_argument, nullptr, 2}, {"region", required_argument, nullptr, 3},
        {"help", no_argument, nullptr, 'h'},      {}};

    for (int found = 0; (found = getopt_long(count, arguments, "h", KNOWN, nullptr)) != -1;) {
        // For '?' getopt_long has already printed what is wrong, so no reason is added here.
        if (found == 'h' || found == '?') {
            return found == 'h' ? Intent::HELP : Intent::MISTAKE;
        }
        *values[found] = optarg;
    }

    if (optind != count) {
        return Refuse_("commands come from the standard input, not as arguments");
    }
    if (options.root.empty() || options.daemon.empty()) {
        return Refuse_("--root and --daemon take a path");
    }
    if (!options.cloud.empty() && !Cloud::IsUsable(options.cloud)) {
        return Refuse_("--cloud takes an https:// or file:// URL");
    }
    if (options.region.empty() || !std::ranges::all_of(options.region, IsAlphanumeric)) {
        return Refuse_("--region takes letters and digits");
    }
    return Intent::RUN;
}

// Were one of them closed, the next file opened would get its number, and the answers with it.
void OpenStandardDescriptors_()
{
    for (int const descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) == -1) {
            // open takes the lowest free number. As the loop goes upwards from 0, that is the very
            // one found closed.
            open("/dev/null", O_RDWR);
        }
    }
}

// What it has to tell goes to the standard error, which leaves the output to the answers.
bool Start_(Router& router, std::string const& module)
{
    Status status;
    StatusScope const scope(&status);
    bool const started = router.Open() && router.Load(module) != nullptr && router.Boot();

    // Printed after a success too, since a boot goes through even when lines of the saved
    // configuration were refused.
    Output errors(STDERR_FILENO, Output::NEVER_STOP);
    Command::PrintFailures(errors, status);
    return started;
}

} // namespace

int main(int count, char** arguments)
{
    OpenStandardDescriptors_();

    std::error_code error;
    // Taken from the running program, so the working directory does not matter. For
    // /opt/x/bin/orlo-host the daemon is /opt/x/bin/orlo and the module /opt/x/lib/libzykOrlo.so.
    auto const bin = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    Router::Options options{.daemon = bin / "orlo"};
    if (Intent const intent = ReadOptions_(count, arguments, options); intent != Intent::RUN) {
        std::fputs(USAGE_, intent == Intent::HELP ? stdout : stderr);
        return intent == Intent::HELP ? EXIT_SUCCESS : EXIT_USAGE_;
    }

    Console::HoldSignals();
    // Outlives the temporary Console below, whose thread uses it through the reference in the
    // lambda.
    Router router(std::move(options));
    bool const succeeded =
        Console().Serve([&router, module = bin.parent_path() / "lib/libzykOrlo.so"] {
            return Start_(router, module);
        });
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
