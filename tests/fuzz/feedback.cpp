// An input is messages of the daemon. To keep the seeds readable, a bar stands for the NUL that
// ends an item, and a line end behind a bar ends the message.

#include "fuzz/fuzzed_host.h"

void FuzzedHost::Take(std::string const& input)
{
    std::string message;
    for (char const c : input) {
        if (c == '\n' && message.ends_with('\0')) {
            daemon_.SendRaw(std::exchange(message, {}));
        } else {
            message += c == '|' ? '\0' : c;
        }
    }
    daemon_.SendRaw(message);
    Event::Flush();

    for (char const* const line : {"show orlo info", "show orlo handsets", "show orlo sip-lines"}) {
        Show_(line);
    }
    CheckThatItSaves_();
}
