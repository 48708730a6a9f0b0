// An input is the cloud's list of provider profiles.

#include "fuzz/fuzzed_host.h"

void FuzzedHost::Take(std::string const& input)
{
    Root().Write("/download/orlo/sip/profiles.json", input);
    Clock().Advance(601s); // for so long the last list is kept
    Show_("show orlo sip-profiles");
}
