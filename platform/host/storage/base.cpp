#include "host/storage/base.h"

namespace Core::FileSystem {
namespace {

constexpr CString IDENT_ = "Core::FileSystem";

} // namespace

Base::Base(Repository& repository, CString const& name) : repository_(repository), name_(name) {}

bool Base::Register()
{
    if (Initialize().Failed()) {
        return false;
    }
    if (!repository_.Add_(*this)) {
        Cleanup();
        return false;
    }
    return true;
}

void Base::Unregister()
{
    repository_.Remove_(*this);
    Cleanup();
}

ReturnT Base::ErrAcquireNoSuchFile_(CString const& name) const
{
    return StatusLog(IDENT_, 0x803B0001, "no such file: \"%1%2\"", name_, name);
}

ReturnT Base::ErrAcquireReadOnly_(CString const& name) const
{
    return StatusLog(IDENT_, 0x803B0002, "\"%1%2\" is read-only", name_, name);
}

ReturnT Base::ErrAcquireUnencrypted_(CString const& name) const
{
    return StatusLog(IDENT_, 0x803B0003, "\"%1%2\" cannot be encrypted", name_, name);
}

ReturnT Base::ErrAcquireFailedToOpen_(CString const& name) const
{
    return StatusLog(IDENT_, 0xC03B0004, "unable to open \"%1%2\"", name_, name);
}

ReturnT Base::ErrReleaseNoSuchFile_(CString const& name) const
{
    return StatusLog(IDENT_, 0xC03B0005, "\"%1%2\" is not open", name_, name);
}

} // namespace Core::FileSystem
