#pragma once

#include "host/command/argument.h"
#include "host/command/entry.h"
#include "host/document/xml.h"
#include "host/module/module.h"

#include <cstdint>

namespace Command {

// Who is asking. Without a tag it is an administrator.
struct Context {
    bool HasTagManager() const { return manager; }
    bool HasTagReadOnly() const { return readOnly; }

    bool manager = false;
    bool readOnly = false;
};

// The arguments of the command and of every group around it, and the options ("@defaults").
class Request {
public:
    virtual bool No() const = 0;
    virtual bool Has(CString const& name) const = 0;
    virtual CString Get(CString const& name) const = 0; // empty when not given
    virtual Context const& ExecContext() const = 0;

protected:
    ~Request() = default;
};

// What a command answers beside the messages it reports through StatusLog.
class Response {
public:
    virtual Xml::Node Node() = 0;     // where a status document goes
    virtual Io::OStream& Text() = 0;  // for plain text
    virtual void ContinueLater() = 0; // not done yet: the host is to call Continue

protected:
    ~Response() = default;
};

class Access {
public:
    explicit Access(bool commandAdminOnly) : commandAdminOnly_(commandAdminOnly) {}

    bool IsCommandAdminOnly() const { return commandAdminOnly_; }
    bool AreParametersAdminOnly() const { return parametersAdminOnly_; }
    void SetParametersAdminOnly(bool reserved) { parametersAdminOnly_ = reserved; }

private:
    bool commandAdminOnly_;
    bool parametersAdminOnly_ = false;
};

// Takes the values of one saved line after another, each under the name of its argument. The host
// composes the line from the command's path and parser. A keyword that is not present, or the
// keyword "no", gives the `no` form.
class Config {
public:
    virtual void Add(CString const& name, Piece const& value) = 0;
    virtual void AddKeyword(CString const& name, bool present) = 0;
    virtual void EndLine() = 0;

protected:
    ~Config() = default;
};

constexpr FlagsT HIDDEN = 0x1;       // left out of help and completion
constexpr FlagsT NO_FORM = 0x2;      // it has a `no` form
constexpr FlagsT ADMIN_ONLY = 0x4;   // refused to managers
constexpr FlagsT UNRESTRICTED = 0x8; // open to read-only users, with all that is below it
constexpr FlagsT GROUP = 0x10;       // nothing but a word before others: no line ends at it
constexpr FlagsT UNSAVED = 0x20;     // what makes an Action
// Its `no` form leaves no line of its own: it removes the command's line, or puts back a short
// default. Without it, the host takes a `no` form to be saved as `no` and the command's path, which
// a switch that is on by default is, and measures that line before the `no` form may run.
constexpr FlagsT NO_FORM_REMOVES = 0x40;

// Only Execute and Continue speak to the user; what the other operations report goes to the log at
// most. All of them may be called from several threads at once.
class Base : public Core::Module::Component {
public:
    // All texts are constants. The parent is a path without arguments ("orlo sip") and must be
    // registered first. A group with a prompt opens a mode.
    Base(CString const& parent, CString const& name, uint32_t sortKey, CString const& description,
         FlagsT flags, CString const& prompt = {});

    bool Register() override;
    void Unregister() override;

    CString Name() const { return entry_.Name(); }

    // By default Execute does nothing, and Continue executes again.
    virtual void Execute(Request const& request, Response& response) const;
    virtual void Continue(Request const& request, Response& response) const;

    // By default there are no arguments.
    virtual void GetArgumentParser(Request const& request, Argument::Root& root) const;
    virtual void GetArgumentParserNo(Request const& request, Argument::Root& root) const;
    virtual void GetAccess(Request const& request, Access& access) const;

    // Commands of one parent are saved in the order of their sort keys. A group with arguments
    // gives a line per instance, and its members are asked once behind each. Should anything run
    // out of memory or report an error meanwhile, the configuration counts as incomplete and is not
    // saved.
    virtual void GetConfig(Request const& request, Config& config) const;

private:
    CString parent_;
    Entry::Traits traits_;
    Entry entry_;
};

// A command whose state belongs to the saved configuration, or a group of such.
class Setting : public Base {
public:
    Setting(CString const& parent, CString const& name, uint32_t sortKey,
            CString const& description, FlagsT flags, CString const& prompt = {});
};

// A command that does or shows something. Neither it nor anything below it is saved.
class Action : public Base {
public:
    Action(CString const& parent, CString const& name, uint32_t sortKey, CString const& description,
           FlagsT flags, CString const& prompt = {});
};

// An old path of a command. It runs its target, with the target's arguments and access check, and
// is left out of help. The target must be registered first.
class Obsolete final : public Core::Module::Component {
public:
    Obsolete(CString const& oldParent, CString const& oldName, CString const& target);

    bool Register() override;
    void Unregister() override;

private:
    CString parent_;
    CString target_;
    Entry entry_;
};

} // namespace Command
