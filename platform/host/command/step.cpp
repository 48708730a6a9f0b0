#include "host/command/step.h"

namespace Command {
namespace {

Word const* FindOption_(Words options, CString const& name)
{
    Word const* last = nullptr;
    for (Word const& option : options) {
        if (option.text.Before('=') == name) {
            last = &option;
        }
    }
    return last;
}

bool IsReserved_(Entry const& entry, Request const& request)
{
    Access access(entry.HasFlag(ADMIN_ONLY));
    entry.GetCommand().GetAccess(request, access);
    return access.IsCommandAdminOnly() || access.AreParametersAdminOnly();
}

} // namespace

bool Origin::Has(CString const& name) const
{
    return FindOption_(options, name) != nullptr;
}

CString Origin::Get(CString const& name) const
{
    Word const* const option = FindOption_(options, name);
    return option != nullptr ? option->text.After('=') : CString::Nil();
}

void Step::Begin(Request const& origin, Step const* outer, Entry const& entry, bool no)
{
    origin_ = &origin;
    outer_ = outer;
    entry_ = &entry;
    no_ = no;
    count_ = 0;
}

bool Step::Add(CString const& name, CString const& text)
{
    if (count_ == MAX_ARGUMENTS) {
        return false;
    }
    values_[count_++] = {name, text};
    return true;
}

void Step::Describe(Argument::Root& root) const
{
    if (no_) {
        entry_->GetCommand().GetArgumentParserNo(*this, root);
    } else {
        entry_->GetCommand().GetArgumentParser(*this, root);
    }
}

bool Step::IsAllowed() const
{
    Context const& user = ExecContext();
    if (!user.HasTagManager() && !user.HasTagReadOnly()) {
        return true;
    }

    StatusScope const detached(nullptr);
    bool unrestricted = false;
    bool reserved = false;
    auto const check = [&](Entry const& entry, Request const& request) {
        unrestricted = unrestricted || entry.HasFlag(UNRESTRICTED);
        reserved = reserved || (user.HasTagManager() && IsReserved_(entry, request));
    };
    for (Step const* step = this; step != nullptr; step = step->outer_) {
        Entry const& entry = step->GetEntry();
        check(entry, *step);
        if (entry.IsAlias()) {
            // An old path must not be a way around the groups of the new one.
            Step setForm = *step;
            setForm.no_ = false;
            for (Entry const* group = entry.Target().Group(); group != nullptr;
                 group = group->Group()) {
                check(*group, setForm);
            }
        }
    }
    return !reserved && (unrestricted || !user.HasTagReadOnly());
}

bool Step::Has(CString const& name) const
{
    return Find_(name) != nullptr || origin_->Has(name);
}

CString Step::Get(CString const& name) const
{
    Value const* const value = Find_(name);
    return value != nullptr ? value->text : origin_->Get(name);
}

Step::Value const* Step::Find_(CString const& name) const
{
    for (Value const& value : Values()) {
        if (value.name == name) {
            return &value;
        }
    }
    return outer_ != nullptr ? outer_->Find_(name) : nullptr;
}

Argument::Root& ArgumentVisitor::operator<<(Argument::Base const& required)
{
    going_ = going_ && Visit(required, true);
    return *this;
}

Argument::Root& ArgumentVisitor::operator[](Argument::Base const& optional)
{
    going_ = going_ && Visit(optional, false);
    return *this;
}

} // namespace Command
