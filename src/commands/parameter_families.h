#pragma once

#include "commands/families.h"

// The families of the commands that stand for one parameter of a rule table. The command's name is
// the parameter's.
namespace Orlo::Command {

// Where such a command stands, and so whose parameter it sets.
struct Section {
    enum class Owner { SIP, FXS };

    CString path;
    Owner owner;
    bool perInstance; // of the line or port that the request names
};

constexpr Section SIP_LINE = {"orlo sip", Section::Owner::SIP, true};
constexpr Section SIP_LINE_QOS = {"orlo sip qos", Section::Owner::SIP, true};
constexpr Section SIP_COMMON = {"orlo sip-common", Section::Owner::SIP, false};
constexpr Section SIP_COMMON_SDP = {"orlo sip-common sdp", Section::Owner::SIP, false};
constexpr Section SIP_COMMON_QOS = {"orlo sip-common qos", Section::Owner::SIP, false};
constexpr Section FXS = {"orlo fxs", Section::Owner::FXS, false};
constexpr Section FXS_PORT = {"orlo fxs port", Section::Owner::FXS, true};

// Whether the request is a manager's, about a SIP line that is marked admin-only.
bool IsLineReserved(Manager const& manager, Request const& request);
void GuardLine(Manager const& manager, Request const& request, Access& access);

// Gives a family the access check of the commands that change a SIP line.
template <class Family>
class OfLine : public On<Family> {
public:
    using On<Family>::On;

    void GetAccess(Request const& request, Access& access) const override
    {
        GuardLine(this->object_, request, access);
    }
};

// One parameter of the section that a request is about.
class Parameter {
public:
    Parameter(Manager& manager, Section const& section, CString const& name)
        : manager_(manager), section_(section), name_(name)
    {}

    ReturnT Set(Request const& request, CString const& value) const
    {
        return Change_(request, &value);
    }
    ReturnT Reset(Request const& request) const { return Change_(request, nullptr); }
    ReturnT Get(Request const& request, String& value, ParamFilterT filter) const;
    void Guard(Request const& request, Access& access) const;

private:
    CString Id_(Request const& request) const;
    ReturnT Change_(Request const& request, CString const* value) const;

    Manager& manager_;
    Section const& section_;
    CString name_;
};

// Any text. Its rule judges it.
class Text : public Value {
public:
    Text(Manager& manager, Section const& section, Declaration const& declaration);

    void GetAccess(Request const& request, Access& access) const final;

protected:
    ReturnT Set(Request const& request, CString const& value) const final;
    ReturnT Reset(Request const& request) const final;
    bool Read(Request const& request, String& value) const override;

    Manager const& manager_;

private:
    Parameter parameter_;
};

// Typed as any text, and saved as the number that it is.
class Numeral : public Text {
public:
    using Text::Text;

protected:
    bool Read(Request const& request, String& value) const final;
};

// The host takes nothing but a whole number for it.
class Number : public Numeral {
public:
    using Numeral::Numeral;

    void GetArgumentParser(Request const& request, Argument::Root& root) const override;
};

// One of a list, which is a table or comes from the manager.
class Choice : public Text {
public:
    using Getter = bool (Manager::*)(StringVector&) const;

    Choice(Manager& manager, Section const& section, Declaration const& declaration,
           StringTable items);
    Choice(Manager& manager, Section const& section, Declaration const& declaration, Getter items);

    void GetArgumentParser(Request const& request, Argument::Root& root) const final;

private:
    StringTable table_;
    Getter getter_ = nullptr;
};

class Switch : public Flag {
public:
    enum Kind {
        RESETS,        // its `no` form resets the parameter
        STORES,        // its `no` form stores "0"
        ON_BY_DEFAULT, // the same, and that must be saved or the next start would undo it
        INVERTED,      // it stands for another parameter being off
    };

    Switch(Manager& manager, Section const& section, Declaration const& declaration,
           Kind kind = RESETS, CString const& invertedParameter = {});

    void GetAccess(Request const& request, Access& access) const final;

private:
    ReturnT Set(Request const& request, bool on) const final;
    Saved Read(Request const& request) const final;

    Parameter parameter_;
    Kind kind_;
};

} // namespace Orlo::Command
