#pragma once

#include "host/command/command.h"
#include "manager/manager.h"

// The few shapes that commands come in. A family holds the parser, Execute and GetConfig; a command
// derives from one and says only what is its own. Commands keep no state and check no values: what
// the user sees are the messages of the operation they call.
namespace Orlo::Command {

namespace Argument = ::Command::Argument;
namespace Util = ::Command::Util;

using ::Command::Access;
using ::Command::Config;
using ::Command::Request;
using ::Command::Response;

using ::Command::ADMIN_ONLY;
using ::Command::HIDDEN;
using ::Command::NO_FORM;
using ::Command::NO_FORM_REMOVES;

using Argument::Behaviour;

constexpr CString MODULE_IDENT = "lib::libzykOrlo";

constexpr CString ARG_ID_ = "id"; // of the SIP line or FXS port whose mode a command is in

// Constant texts.
struct Declaration {
    CString name;
    uint32_t sortKey;
    CString argument; // the name of its value; its own name when left out
    CString help;
    ::Command::FlagsT flags = 0;
    bool defaults = false; // a parameter's saved line follows the option "@defaults"
};

// What the option "@defaults" asks of the two kinds of getter.
ParamFilterT FilterOf(Request const& request);
Manager::GetT ChoiceOf(Request const& request);

bool HidesSecrets(Request const& request);

// The argument `name`, which must be one of `items`.
void AddChoice(Argument::Root& root, CString const& name, StringTable items,
               CString const& description = {});

// A saved line for each item, as the value of `argument`.
void AddLines(Config& config, CString const& argument, StringVector const& items);

// Creates and registers commands that are built from the same objects, up to the first failure.
template <class... Commands, class... Objects>
[[nodiscard]] bool Register(Core::Module::Object& module, Objects&... objects)
{
    return (module.Register(New<Commands>(objects...)) && ...);
}

// A word before other commands. With a prompt it opens a mode.
class Group : public ::Command::Setting {
public:
    Group(CString const& parent, Declaration const& declaration, CString const& prompt = {});
};

// A setting that does not fit a narrower family. It has a `no` form.
class Setting : public ::Command::Setting {
public:
    Setting(CString const& parent, Declaration const& declaration, CString const& prompt = {});

protected:
    CString ArgumentName() const { return argument_; }

    // For a parameter's getter.
    ParamFilterT Filter(Request const& request) const;

private:
    CString argument_;
    bool defaults_;
};

// A setting with one value, which its `no` form resets. That leaves no line, or one with a
// parameter's default in a section whose path is short.
class Value : public Setting {
public:
    Value(CString const& parent, Declaration const& declaration);

    void GetArgumentParser(Request const& request, Argument::Root& root) const override; // a text
    void Execute(Request const& request, Response& response) const final;
    void GetConfig(Request const& request, Config& config) const final;

protected:
    virtual ReturnT Set(Request const& request, CString const& value) const = 0;
    virtual ReturnT Reset(Request const& request) const = 0;
    virtual bool Read(Request const& request, String& value) const = 0; // false: no line

    // Makes `piece` the value of Read.
    static bool Render(Piece const& piece, String& value);
};

// A setting without a value: its bare path turns it on, its `no` form off. Unless `offSaved`, an
// off leaves no line.
class Flag : public Setting {
public:
    Flag(CString const& parent, Declaration const& declaration, bool offSaved = false);

    void Execute(Request const& request, Response& response) const final;
    void GetConfig(Request const& request, Config& config) const final;

protected:
    enum class Saved { NOTHING, BARE_PATH, NEGATED };

    virtual ReturnT Set(Request const& request, bool on) const = 0;
    virtual Saved Read(Request const& request) const = 0;

    bool IsOffSaved() const { return offSaved_; }

    // The line for a value that a getter has read with `result`. An off is saved with `saveOff`,
    // which a command gives where it was built with `offSaved`, or where "@defaults" asks.
    static Saved Line(ReturnT result, bool on, bool saveOff = false);

private:
    bool offSaved_;
};

class Action : public ::Command::Action {
public:
    Action(CString const& parent, Declaration const& declaration);

    void Execute(Request const& request, Response& response) const final;

protected:
    virtual ReturnT Run(Request const& request) const = 0;
};

// Gives any family the object that a command works on.
template <class Family, class Object = Manager>
class On : public Family {
public:
    template <class... More>
    On(Object& object, CString const& parent, Declaration const& declaration, More const&... more)
        : Family(parent, declaration, more...), object_(object)
    {}

protected:
    Object& object_;
};

// A member of `show orlo`. A document that ran out of memory is the host's to report.
template <class Object>
class Show : public ::Command::Action {
public:
    Show(Object& object, Declaration const& declaration, CString const& parent = "show orlo")
        : Action(parent, declaration.name, declaration.sortKey, declaration.help,
                 declaration.flags),
          object_(object)
    {}

protected:
    Object& object_;
};

} // namespace Orlo::Command
