#include "commands/parameter_families.h"

#include "host/values/integer.h"

namespace Orlo::Command {

bool IsLineReserved(Manager const& manager, Request const& request)
{
    bool adminOnly = false;
    return request.ExecContext().HasTagManager() && !request.Get(ARG_ID_).Empty() &&
           !manager.GetSipAdminOnly(request.Get(ARG_ID_), adminOnly).Failed() && adminOnly;
}

void GuardLine(Manager const& manager, Request const& request, Access& access)
{
    if (!access.IsCommandAdminOnly() && IsLineReserved(manager, request)) {
        access.SetParametersAdminOnly(true);
    }
}

CString Parameter::Id_(Request const& request) const
{
    return section_.perInstance ? request.Get(ARG_ID_) : CString::Nil();
}

ReturnT Parameter::Change_(Request const& request, CString const* value) const
{
    CString const id = Id_(request);
    if (section_.owner == Section::Owner::FXS) {
        return value != nullptr ? manager_.SetFxsParam(id, name_, *value)
                                : manager_.RstFxsParam(id, name_);
    }
    // The store would take it for the common section, which has parameters of the same names.
    if (section_.perInstance && id.Empty()) {
        return StatusLog(Sip::IDENT, 0x89E5000E, "empty SIP line id");
    }
    return value != nullptr ? manager_.SetSipParam(id, name_, *value)
                            : manager_.RstSipParam(id, name_);
}

ReturnT Parameter::Get(Request const& request, String& value, ParamFilterT filter) const
{
    return section_.owner == Section::Owner::SIP
               ? manager_.GetSipParam(Id_(request), name_, value, filter)
               : manager_.GetFxsParam(Id_(request), name_, value, filter);
}

void Parameter::Guard(Request const& request, Access& access) const
{
    if (section_.owner == Section::Owner::SIP && section_.perInstance) {
        GuardLine(manager_, request, access);
    }
}

Text::Text(Manager& manager, Section const& section, Declaration const& declaration)
    : Value(section.path, declaration),
      manager_(manager),
      parameter_(manager, section, declaration.name)
{}

void Text::GetAccess(Request const& request, Access& access) const
{
    parameter_.Guard(request, access);
}

ReturnT Text::Set(Request const& request, CString const& value) const
{
    return parameter_.Set(request, value);
}

ReturnT Text::Reset(Request const& request) const
{
    return parameter_.Reset(request);
}

bool Text::Read(Request const& request, String& value) const
{
    return !parameter_.Get(request, value, Filter(request)).Failed();
}

// The rule has made sure that it is a number.
bool Numeral::Read(Request const& request, String& value) const
{
    if (!Text::Read(request, value)) {
        return false;
    }
    if (uint32_t number = 0; Integer::Parse(value, number)) {
        return Render(number, value);
    }
    int32_t negative = 0;
    return Integer::Parse(value, negative) && Render(negative, value);
}

void Number::GetArgumentParser(Request const& /*request*/, Argument::Root& root) const
{
    root << Argument::Int(ArgumentName());
}

Choice::Choice(Manager& manager, Section const& section, Declaration const& declaration,
               StringTable items)
    : Text(manager, section, declaration), table_(items)
{}

Choice::Choice(Manager& manager, Section const& section, Declaration const& declaration,
               Getter items)
    : Text(manager, section, declaration), getter_(items)
{}

void Choice::GetArgumentParser(Request const& /*request*/, Argument::Root& root) const
{
    if (getter_ != nullptr) {
        root << Argument::List(ArgumentName(), Util::StringListMaker(manager_, getter_),
                               Behaviour::CLOSED);
    } else {
        AddChoice(root, ArgumentName(), table_);
    }
}

Switch::Switch(Manager& manager, Section const& section, Declaration const& declaration, Kind kind,
               CString const& invertedParameter)
    : Flag(section.path, declaration, kind == ON_BY_DEFAULT),
      parameter_(manager, section, kind == INVERTED ? invertedParameter : declaration.name),
      kind_(kind)
{}

void Switch::GetAccess(Request const& request, Access& access) const
{
    parameter_.Guard(request, access);
}

ReturnT Switch::Set(Request const& request, bool on) const
{
    if (!on && kind_ == RESETS) {
        return parameter_.Reset(request);
    }
    return parameter_.Set(request, on != (kind_ == INVERTED) ? Rule::ORLO_TRUE : Rule::ORLO_FALSE);
}

Flag::Saved Switch::Read(Request const& request) const
{
    String value;
    ReturnT const result = parameter_.Get(request, value, Filter(request));
    return Line(result, (value == Rule::ORLO_TRUE) != (kind_ == INVERTED), IsOffSaved());
}

} // namespace Orlo::Command
