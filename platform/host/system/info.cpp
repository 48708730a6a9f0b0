#include "host/system/info.h"

namespace Core::System {
namespace {

bool Get_(CString const& fact, String& copy)
{
    return !fact.Empty() && copy.Assign(fact);
}

} // namespace

bool Info::GetVendor(String& vendor) const
{
    return Get_(facts_.vendor, vendor);
}

bool Info::GetModelName(String& name) const
{
    return Get_(facts_.modelName, name);
}

bool Info::GetSoftwareVersion(String& version) const
{
    return Get_(facts_.softwareVersion, version);
}

} // namespace Core::System
