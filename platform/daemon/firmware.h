#pragma once

#include "daemon/adapter.h"

// The two runs that only change the adapter. They throw when they fail.
namespace Firmware {

void Boot(Feedback const& feedback);
void Update(Feedback const& feedback, Adapter::Kind kind, std::string const& imagePath);

} // namespace Firmware
