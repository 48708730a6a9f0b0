#include "host/system/instance_number.h"

Core::InstanceNumberProvider& Core::InstanceNumberProvider::DUMMY()
{
    static struct Dummy final : InstanceNumberProvider {
        ReturnT Acquire(uint32_t& number) override
        {
            number = 0;
            return {};
        }
    } dummy;
    return dummy;
}
