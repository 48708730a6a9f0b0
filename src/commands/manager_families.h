#pragma once

#include "commands/families.h"

// The families of the commands that stand for one of the manager's own settings.
namespace Orlo::Command {

// Says how the setting is set and reset, and leaves the reading to the command.
class ManagerValue : public Value {
public:
    using Setter = ReturnT (Manager::*)(CString const&);
    using Resetter = ReturnT (Manager::*)();

    ManagerValue(Manager& manager, CString const& parent, Declaration const& declaration,
                 Setter set, Resetter reset)
        : Value(parent, declaration), manager_(manager), set_(set), reset_(reset)
    {}

protected:
    Manager& manager_;

private:
    ReturnT Set(Request const& request, CString const& value) const final;
    ReturnT Reset(Request const& request) const final;

    Setter set_;
    Resetter reset_;
};

// A number that is saved when it is set, or when "@defaults" asks for it.
class ManagerNumber : public ManagerValue {
public:
    using Getter = ReturnT (Manager::*)(uint32_t&, bool&, Manager::GetT) const;

    ManagerNumber(Manager& manager, CString const& parent, Declaration const& declaration,
                  Setter set, Resetter reset, Getter get)
        : ManagerValue(manager, parent, declaration, set, reset), get_(get)
    {}

private:
    bool Read(Request const& request, String& value) const final;

    Getter get_;
};

// A flag that is off by default. When "@defaults" asks, an off is saved too.
class ManagerFlag : public Flag {
public:
    using Setter = ReturnT (Manager::*)(bool);
    using Getter = ReturnT (Manager::*)(bool&, Manager::GetT) const;

    ManagerFlag(Manager& manager, CString const& parent, Declaration const& declaration, Setter set,
                Getter get)
        : Flag(parent, declaration), manager_(manager), set_(set), get_(get)
    {}

private:
    ReturnT Set(Request const& request, bool on) const final;
    Saved Read(Request const& request) const final;

    Manager& manager_;
    Setter set_;
    Getter get_;
};

} // namespace Orlo::Command
