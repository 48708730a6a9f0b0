#pragma once

#include "host/command/command.h"
#include "host/command/line.h"

namespace Command {

// What is known before the first word of a line: who asks, and with which options.
struct Origin final : Request {
    bool No() const override { return false; }
    bool Has(CString const& name) const override;
    CString Get(CString const& name) const override;
    Context const& ExecContext() const override { return context; }

    Context context;
    Words options;
};

// One command of a path with its arguments, which is also the request that this command gets. It
// owns none of its texts.
class Step final : public Request {
public:
    static constexpr size_t MAX_ARGUMENTS = 12;

    struct Value {
        CString name;
        CString text;
    };

    // `outer` is the step of the group around it; null for a top-level word.
    void Begin(Request const& origin, Step const* outer, Entry const& entry, bool no);
    [[nodiscard]] bool Add(CString const& name, CString const& text);

    Step const* Outer() const { return outer_; }
    Entry const& GetEntry() const { return *entry_; }
    std::span<Value const> Values() const { return {values_, count_}; }

    void Describe(Argument::Root& root) const; // the arguments of this step's form
    bool IsAllowed() const;                    // by this command and by every group on the way

    bool No() const override { return no_; }
    bool Has(CString const& name) const override;
    CString Get(CString const& name) const override;
    Context const& ExecContext() const override { return origin_->ExecContext(); }

private:
    Value const* Find_(CString const& name) const;

    Request const* origin_ = nullptr;
    Step const* outer_ = nullptr;
    Entry const* entry_ = nullptr;
    bool no_ = false;
    size_t count_ = 0;
    Value values_[MAX_ARGUMENTS];
};

// Takes a command's arguments one by one.
class ArgumentVisitor : public Argument::Root {
public:
    Root& operator<<(Argument::Base const& required) final;
    Root& operator[](Argument::Base const& optional) final;

protected:
    ~ArgumentVisitor() = default;

    virtual bool Visit(Argument::Base const& argument, bool required) = 0; // false: skip the rest

private:
    bool going_ = true;
};

} // namespace Command
