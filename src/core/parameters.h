#pragma once

#include "core/rule.h"
#include "host/io/stream.h"
#include "host/values/string_map.h"

namespace Orlo {

enum class ParamFilterT { STORED_OR_DEFAULT, STORED, DEFAULT };

// The values of one section (a SIP line, an FXS port, or what is common to them), checked by a
// table of rules. Only what was set is stored. The owner's lock guards it.
class Parameters {
public:
    // How the owner words and numbers its results.
    struct Dialect {
        CString ident;
        char const* unknownFormat;
        struct {
            uint32_t unknown, descriptionMemory, valueMemory;
            ReturnT unchanged, done;
        } set;
        struct {
            uint32_t unknown, defaultMemory, descriptionMemory;
            ReturnT unchanged, done;
        } reset;
        struct {
            uint32_t unknown, storedMemory, defaultMemory;
            ReturnT notSet, done;
        } get;
        struct {
            uint32_t invalid, done;
        } asUnsigned, asSigned;
        uint32_t asFlagDone;
    };

    // `kind` is the section's word in messages. All three outlive the object.
    Parameters(Dialect const& dialect, char const* kind, RuleTable const& rules)
        : dialect_(dialect), kind_(kind), rules_(rules)
    {}

    ReturnT Check(CString const& name, CString const& value) const;
    ReturnT Set(CString const& name, CString const& value, String& description);
    ReturnT Reset(CString const& name, String& defaultValue, String& description);

    ReturnT Get(CString const& name, String& value, ParamFilterT filter) const;
    ReturnT Get(CString const& name, uint32_t& value, ParamFilterT filter) const;
    ReturnT Get(CString const& name, int32_t& value, ParamFilterT filter) const;
    ReturnT Get(CString const& name, bool& value, ParamFilterT filter) const;

    // For the owner, who knows the names. The views last until the next change.
    CString Stored(CString const& name) const { return values_[name]; }
    CString StoredOr(CString const& name, CString const& fallback) const;
    CString Effective(CString const& name) const; // stored, or else the default
    bool IsOn(CString const& name) const { return Effective(name) == Rule::ORLO_TRUE; }

    // For values that the owner checks by other means than a rule.
    [[nodiscard]] bool Store(CString const& name, Piece const& value);
    bool Remove(CString const& name) { return values_.Remove(name); }

    // A default that depends on the section, such as a name made from its id.
    struct Fallback {
        CString name;
        CString value;
    };

    // A line for every rule that has a key and a value, in the order of the table.
    void WriteConfig(Io::OStream& out, CString const& prefix,
                     std::initializer_list<Fallback> fallbacks = {}) const;

private:
    ReturnT Unknown_(uint32_t code, CString const& name) const;

    template <class Number, class Codes>
    ReturnT GetNumber_(CString const& name, Number& value, ParamFilterT filter,
                       Codes const& codes) const;

    Dialect const& dialect_;
    char const* kind_;
    RuleTable const& rules_;
    StringMap values_;
};

} // namespace Orlo
