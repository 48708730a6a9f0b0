#pragma once

#include "host/values/string_vector.h"

// A command describes its arguments once. From that the host parses a line, offers what may come
// next, and composes the saved line, so the three cannot disagree.
namespace Command::Argument {

class ListMaker {
public:
    [[nodiscard]] virtual bool Produce(StringVector& items) const = 0;

protected:
    ~ListMaker() = default;
};

enum class Behaviour {
    CLOSED, // the value must be in the list
    OPEN,   // the list only offers completions
};

// The texts are constants. An empty description shows as "{name}".
struct Base {
    enum class Kind { STRING, INT, LIST, KEYWORD, FILENAME };

    Kind kind;
    CString name;
    CString description;
    ListMaker const* maker = nullptr; // used, if at all, before the root's operator returns
    Behaviour behaviour = Behaviour::CLOSED;
};

constexpr Base String(CString const& name, CString const& description = {})
{
    return {Base::Kind::STRING, name, description};
}

// A whole number that fits 32 bits, signed or not. The request carries it as it was typed.
constexpr Base Int(CString const& name, CString const& description = {})
{
    return {Base::Kind::INT, name, description};
}

constexpr Base List(CString const& name, ListMaker const& maker, Behaviour behaviour,
                    CString const& description = {})
{
    return {Base::Kind::LIST, name, description, &maker, behaviour};
}

constexpr Base Keyword(CString const& word)
{
    return {Base::Kind::KEYWORD, word, {}};
}

// Any text; the names of the mounted file systems are offered as completions.
constexpr Base Filename(CString const& name, CString const& description = {})
{
    return {Base::Kind::FILENAME, name, description};
}

// The arguments of one command, in order: `root << required`, `root[optional]`. Optional ones come
// last, and each can be given only behind the one before it.
class Root {
public:
    virtual Root& operator<<(Base const& required) = 0;
    virtual Root& operator[](Base const& optional) = 0;

protected:
    ~Root() = default;
};

namespace Password {

constexpr CString SCRAMBLED = "********";

} // namespace Password
} // namespace Command::Argument

namespace Command::Util {

class ConstListMaker final : public Argument::ListMaker {
public:
    explicit ConstListMaker(StringTable table) : table_(table) {}

    bool Produce(StringVector& items) const override { return items.AppendAll(table_); }

private:
    StringTable table_;
};

template <class Owner>
class StringListMaker final : public Argument::ListMaker {
public:
    using Getter = bool (Owner::*)(StringVector&) const;

    StringListMaker(Owner const& owner, Getter getter) : owner_(owner), getter_(getter) {}

    bool Produce(StringVector& items) const override { return (owner_.*getter_)(items); }

private:
    Owner const& owner_;
    Getter getter_;
};

class StaticStringListMaker final : public Argument::ListMaker {
public:
    explicit StaticStringListMaker(bool (*getter)(StringVector&)) : getter_(getter) {}

    bool Produce(StringVector& items) const override { return getter_(items); }

private:
    bool (*getter_)(StringVector&);
};

} // namespace Command::Util
