#pragma once

#include "host/command/command.h"

namespace Command {

// Composes the running configuration, one full path per line, as the user of `request` may see it
// and as its options ask. When that cannot be done completely it reports why, and `text` is of no
// use.
[[nodiscard]] bool ComposeConfiguration(Request const& request, String& text);

} // namespace Command
