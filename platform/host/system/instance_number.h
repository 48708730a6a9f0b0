#pragma once

#include "host/log/status.h"

namespace Core {

// A management module that numbers the objects of other modules provides this.
class InstanceNumberProvider {
public:
    static InstanceNumberProvider& DUMMY(); // gives every object 0, which means no number

    virtual ReturnT Acquire(uint32_t& number) = 0;

protected:
    ~InstanceNumberProvider() = default;
};

} // namespace Core
