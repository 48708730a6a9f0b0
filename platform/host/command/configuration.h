#pragma once

#include "host/command/command.h"
#include "host/command/step.h"

#include <initializer_list>

namespace Command {

// Whether the line that a save would write for what `request` sets, the path of its command and
// the values it was given, is one that the reader takes whole. Reports why not. Allocates nothing.
[[nodiscard]] bool CanBeSaved(Step const& request);

// The same for what a module takes from elsewhere and is to save: whether the line of the command
// at `path` (its words, without arguments), with `values` for its arguments and for those of the
// groups on the way, and each line that the commands below it could add, is one that the reader
// takes whole. A value that is not given counts as the empty text; one that is typed later is
// measured then. A path that names no command does not fit. Reports nothing, allocates nothing.
[[nodiscard]] bool FitsWhenSaved(CString const& path, std::initializer_list<Step::Value> values);

// Composes the running configuration, one full path per line, as the user of `request` may see it
// and as its options ask. When that cannot be done completely it reports why, and `text` is of no
// use.
[[nodiscard]] bool ComposeConfiguration(Request const& request, String& text);

} // namespace Command
