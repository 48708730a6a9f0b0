#include "host/command/command.h"

namespace Command {

Base::Base(CString const& parent, CString const& name, uint32_t sortKey, CString const& description,
           FlagsT flags, CString const& prompt)
    : parent_(parent), traits_{*this, sortKey, description, flags, prompt}, entry_(name)
{}

bool Base::Register()
{
    return entry_.Link(parent_, traits_);
}

void Base::Unregister()
{
    entry_.Unlink();
}

void Base::Execute(Request const&, Response&) const {}

void Base::Continue(Request const& request, Response& response) const
{
    Execute(request, response);
}

void Base::GetArgumentParser(Request const&, Argument::Root&) const {}
void Base::GetArgumentParserNo(Request const&, Argument::Root&) const {}
void Base::GetAccess(Request const&, Access&) const {}
void Base::GetConfig(Request const&, Config&) const {}

Setting::Setting(CString const& parent, CString const& name, uint32_t sortKey,
                 CString const& description, FlagsT flags, CString const& prompt)
    : Base(parent, name, sortKey, description, flags, prompt)
{}

Action::Action(CString const& parent, CString const& name, uint32_t sortKey,
               CString const& description, FlagsT flags, CString const& prompt)
    : Base(parent, name, sortKey, description, flags | UNSAVED, prompt)
{}

Obsolete::Obsolete(CString const& oldParent, CString const& oldName, CString const& target)
    : parent_(oldParent), target_(target), entry_(oldName)
{}

bool Obsolete::Register()
{
    return entry_.LinkAlias(parent_, target_);
}

void Obsolete::Unregister()
{
    entry_.Unlink();
}

} // namespace Command
