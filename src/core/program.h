#pragma once

#include "host/values/cstring.h"
#include "product.h"

// What all runs of the daemon's executable have in common.
namespace Orlo {

constexpr CString BINARY_ = "orlo";
constexpr CString DEFAULT_BASE_PIN_ = Product::DEFAULT_BASE_PIN;

// The configuration of a run that only boots or flashes an adapter. It holds none of the user's
// settings, so that none of them can keep an adapter from being repaired.
[[nodiscard]] bool WriteMaintenanceConfig(CString const& path, bool debug);

} // namespace Orlo
