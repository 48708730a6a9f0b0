#include "commands/families.h"

#include "core/message.h"

namespace Orlo::Command {
namespace {

Declaration With_(Declaration declaration, ::Command::FlagsT flags)
{
    declaration.flags |= flags;
    return declaration;
}

} // namespace

ParamFilterT FilterOf(Request const& request)
{
    CString const option = request.Get("@defaults");
    return option == "yes"    ? ParamFilterT::STORED_OR_DEFAULT
           : option == "only" ? ParamFilterT::DEFAULT
                              : ParamFilterT::STORED;
}

Manager::GetT ChoiceOf(Request const& request)
{
    ParamFilterT const filter = FilterOf(request);
    return filter == ParamFilterT::STORED    ? Manager::GetT::STORED
           : filter == ParamFilterT::DEFAULT ? Manager::GetT::DEFAULT
                                             : Manager::GetT::STORED_OR_DEFAULT;
}

bool HidesSecrets(Request const& request)
{
    return request.ExecContext().HasTagReadOnly() || request.Get("@security") == "public";
}

void AddChoice(Argument::Root& root, CString const& name, StringTable items,
               CString const& description)
{
    root << Argument::List(name, Util::ConstListMaker(items), Behaviour::CLOSED, description);
}

void AddLines(Config& config, CString const& argument, StringVector const& items)
{
    for (String const& item : items) {
        config.Add(argument, item);
        config.EndLine();
    }
}

Group::Group(CString const& parent, Declaration const& declaration, CString const& prompt)
    : Setting(parent, declaration.name, declaration.sortKey, declaration.help,
              declaration.flags | (prompt.Empty() ? ::Command::GROUP : 0), prompt)
{}

Setting::Setting(CString const& parent, Declaration const& declaration, CString const& prompt)
    : ::Command::Setting(parent, declaration.name, declaration.sortKey, declaration.help,
                         declaration.flags | NO_FORM, prompt),
      argument_(declaration.argument.Empty() ? declaration.name : declaration.argument),
      defaults_(declaration.defaults)
{}

ParamFilterT Setting::Filter(Request const& request) const
{
    return defaults_ ? FilterOf(request) : ParamFilterT::STORED_OR_DEFAULT;
}

Value::Value(CString const& parent, Declaration const& declaration)
    : Setting(parent, With_(declaration, NO_FORM_REMOVES))
{}

void Value::GetArgumentParser(Request const& /*request*/, Argument::Root& root) const
{
    root << Argument::String(ArgumentName());
}

void Value::Execute(Request const& request, Response& /*response*/) const
{
    (request.No() ? Reset(request) : Set(request, request.Get(ArgumentName()))).Ignore();
}

void Value::GetConfig(Request const& request, Config& config) const
{
    if (String value; Read(request, value)) {
        config.Add(ArgumentName(), value);
        config.EndLine();
    }
}

bool Value::Render(Piece const& piece, String& value)
{
    return Succeeded(value.Concat(piece), MODULE_IDENT, 0xCFFE0040);
}

Flag::Flag(CString const& parent, Declaration const& declaration, bool offSaved)
    : Setting(parent, With_(declaration, offSaved ? 0 : NO_FORM_REMOVES)), offSaved_(offSaved)
{}

void Flag::Execute(Request const& request, Response& /*response*/) const
{
    Set(request, !request.No()).Ignore();
}

void Flag::GetConfig(Request const& request, Config& config) const
{
    if (Saved const line = Read(request); line != Saved::NOTHING) {
        config.AddKeyword(Name(), line == Saved::BARE_PATH);
        config.EndLine();
    }
}

Flag::Saved Flag::Line(ReturnT result, bool on, bool saveOff)
{
    if (result.Failed()) {
        return Saved::NOTHING;
    }
    return on ? Saved::BARE_PATH : saveOff ? Saved::NEGATED : Saved::NOTHING;
}

Action::Action(CString const& parent, Declaration const& declaration)
    : ::Command::Action(parent, declaration.name, declaration.sortKey, declaration.help,
                        declaration.flags)
{}

void Action::Execute(Request const& request, Response& /*response*/) const
{
    Run(request).Ignore();
}

} // namespace Orlo::Command
