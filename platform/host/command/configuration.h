#pragma once

#include "host/command/command.h"
#include "host/command/step.h"

namespace Command {

// Whether the line that a save would write for what `request` sets, the path of its command and
// the values it was given, is one that the reader takes whole. Reports why not. Allocates nothing.
[[nodiscard]] bool CanBeSaved(Step const& request);

// Composes the running configuration, one full path per line, as the user of `request` may see it
// and as its options ask. When that cannot be done completely it reports why, and `text` is of no
// use.
[[nodiscard]] bool ComposeConfiguration(Request const& request, String& text);

} // namespace Command
