#pragma once

#include "host/values/cstring.h"

#include <cstdint>

namespace Command {

class Base;

using FlagsT = uint32_t;

// A word of the command tree: a command's own, or an alias. The tree is linked through the commands
// themselves, so registering allocates nothing. It has no lock: it changes only while a module is
// initialised or cleaned up, and no line runs then.
class Entry {
public:
    static constexpr size_t MAX_DEPTH = 8; // words in a path

    struct Traits {
        Base const& command;
        uint32_t sortKey;
        CString description;
        FlagsT flags;
        CString prompt;
    };

    constexpr explicit Entry(CString const& name) : name_(name) {}
    Entry(Entry const&) = delete;
    Entry& operator=(Entry const&) = delete;
    ~Entry() { Unlink(); }

    static Entry const& Top(); // has members and nothing else

    // Both refuse a path that does not exist and a word that is taken.
    [[nodiscard]] bool Link(CString const& parent, Traits const& traits);
    [[nodiscard]] bool LinkAlias(CString const& parent, CString const& target);
    void Unlink();

    CString Name() const { return name_; }
    bool IsAlias() const { return target_ != nullptr; }
    Entry const& Target() const { return IsAlias() ? *target_ : *this; }

    // An alias has those of its target.
    Traits const& GetTraits() const { return *traits_; }
    Base const& GetCommand() const { return traits_->command; }
    bool HasFlag(FlagsT anyOf) const { return (traits_->flags & anyOf) != 0; }
    bool OpensMode() const { return !traits_->prompt.Empty(); }

    // Members are in the order of their sort keys. An alias has its own, not its target's.
    Entry const* Group() const; // null for a top-level word
    Entry const* FirstMember() const { return firstMember_; }
    Entry const* Next() const { return next_; }
    Entry const* Find(CString const& word) const { return Find_(word); }
    // The word at the end of a path of words; Top() for an empty path, null for a path that does
    // not exist.
    static Entry const* Resolve(CString const& path) { return Resolve_(path); }

private:
    static Entry* Resolve_(CString const& path);
    Entry* Find_(CString const& word) const;

    CString name_;
    Traits const* traits_ = nullptr;
    Entry const* target_ = nullptr;
    Entry* parent_ = nullptr;
    Entry* firstMember_ = nullptr;
    Entry* next_ = nullptr;
};

} // namespace Command
