// An input is console lines.

#include "fuzz/fuzzed_host.h"

#include <algorithm>
#include <filesystem>

namespace {

// The host keeps an absolute path below the root, but a relative one could climb out of it.
bool IsHarmful_(Command::Word const& word)
{
    return word.text == "sleep" || (word.text.Contains("..") && !word.text.StartsWith("/"));
}

} // namespace

void FuzzedHost::Take(std::string const& input)
{
    if (std::filesystem::is_socket(Root().Path("/var/run/orlo-notify.fb"))) {
        ReportStarted();
    }

    Command::Session session;
    for (std::string const& text : LinesOf(input)) {
        Command::Line line;
        if (!line.Parse(text) ||
            std::none_of(line.GetWords().begin(), line.GetWords().end(), IsHarmful_)) {
            Run(session, text);
        }
    }
    CheckThatItSaves_();
}
