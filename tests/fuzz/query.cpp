// An input is the daemon's reply to each of the queries: a line with the number of records that it
// announces, and the records.

#include "fuzz/fuzzed_host.h"

void FuzzedHost::Take(std::string const& input)
{
    ScriptedDaemon::Reply const reply = {
        .lines = LinesOf(input.substr(input.find('\n') + 1)),
        .count = static_cast<uint32_t>(strtoul(input.c_str(), nullptr, 10)),
    };
    for (char const* const line :
         {"show orlo active-calls", "show orlo call-history", "show orlo phonebook"}) {
        daemon_.AnswerQuery(reply);
        Show_(line);
    }
}
