#pragma once

#include "host/system/singleton.h"

#include <cstdint>

namespace Core {

// What the device is working as.
class Mode : public Singleton<Mode> {
public:
    using TypeT = uint32_t; // one bit per mode

    static constexpr TypeT ROUTER = 1; // the only mode with a name server of its own

    explicit Mode(TypeT active) : active_(active) {}

    TypeT ActiveType() const { return active_; }

private:
    TypeT active_;
};

} // namespace Core
