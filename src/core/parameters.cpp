#include "core/parameters.h"

#include "host/values/integer.h"

namespace Orlo {

ReturnT Parameters::Unknown_(uint32_t code, CString const& name) const
{
    return StatusLog(dialect_.ident, code, dialect_.unknownFormat, kind_, name);
}

ReturnT Parameters::Check(CString const& name, CString const& value) const
{
    Rule const* const rule = Find_(rules_, name);
    return rule != nullptr ? rule->Check(value) : Unknown_(dialect_.set.unknown, name);
}

ReturnT Parameters::Set(CString const& name, CString const& value, String& description)
{
    auto const& codes = dialect_.set;

    Rule const* const rule = Find_(rules_, name);
    if (rule == nullptr) {
        return Unknown_(codes.unknown, name);
    }
    if (!description.Assign(rule->Description())) {
        return StatusLog(dialect_.ident, codes.descriptionMemory);
    }
    Piece::Digits digits;
    CString const text = rule->StoredForm(value).Text(digits);
    if (String const* const stored = values_.Find(name); stored != nullptr && *stored == text) {
        return codes.unchanged;
    }
    if (ReturnT const checked = rule->Check(text); checked.Failed()) {
        return checked;
    }
    return values_.Set(name, text) ? codes.done : StatusLog(dialect_.ident, codes.valueMemory);
}

ReturnT Parameters::Reset(CString const& name, String& defaultValue, String& description)
{
    auto const& codes = dialect_.reset;

    Rule const* const rule = Find_(rules_, name);
    if (rule == nullptr) {
        return Unknown_(codes.unknown, name);
    }
    if (!defaultValue.Assign(rule->DefaultValue())) {
        return StatusLog(dialect_.ident, codes.defaultMemory);
    }
    if (!description.Assign(rule->Description())) {
        return StatusLog(dialect_.ident, codes.descriptionMemory);
    }
    return values_.Remove(name) ? codes.done : codes.unchanged;
}

ReturnT Parameters::Get(CString const& name, String& value, ParamFilterT filter) const
{
    auto const& codes = dialect_.get;

    Rule const* const rule = Find_(rules_, name);
    if (rule == nullptr) {
        return Unknown_(codes.unknown, name);
    }
    if (String const* const stored = values_.Find(name);
        stored != nullptr && filter != ParamFilterT::DEFAULT) {
        return value.Assign(*stored) ? codes.done : StatusLog(dialect_.ident, codes.storedMemory);
    }
    if (filter == ParamFilterT::STORED || rule->DefaultValue().Empty()) {
        return codes.notSet;
    }
    return value.Assign(rule->DefaultValue()) ? codes.done
                                              : StatusLog(dialect_.ident, codes.defaultMemory);
}

template <class Number, class Codes>
ReturnT Parameters::GetNumber_(CString const& name, Number& value, ParamFilterT filter,
                               Codes const& codes) const
{
    String text;
    if (ReturnT const result = Get(name, text, filter); result.Failed()) {
        return result;
    }
    return StatusLog(dialect_.ident, Integer::Parse(text, value) ? codes.done : codes.invalid);
}

ReturnT Parameters::Get(CString const& name, uint32_t& value, ParamFilterT filter) const
{
    return GetNumber_(name, value, filter, dialect_.asUnsigned);
}

ReturnT Parameters::Get(CString const& name, int32_t& value, ParamFilterT filter) const
{
    return GetNumber_(name, value, filter, dialect_.asSigned);
}

ReturnT Parameters::Get(CString const& name, bool& value, ParamFilterT filter) const
{
    String text;
    if (ReturnT const result = Get(name, text, filter); result.Failed()) {
        return result;
    }
    value = text == Rule::ORLO_TRUE;
    return StatusLog(dialect_.ident, dialect_.asFlagDone);
}

CString Parameters::StoredOr(CString const& name, CString const& fallback) const
{
    String const* const stored = values_.Find(name);
    return stored != nullptr ? stored->View() : fallback;
}

CString Parameters::Effective(CString const& name) const
{
    Rule const* const rule = Find_(rules_, name);
    return StoredOr(name, rule != nullptr ? rule->DefaultValue() : CString::Nil());
}

bool Parameters::Store(CString const& name, Piece const& value)
{
    return values_.Set(name, value);
}

void Parameters::WriteConfig(Io::OStream& out, CString const& prefix,
                             std::initializer_list<Fallback> fallbacks) const
{
    for (Rule const& rule : rules_) {
        CString fallback = rule.DefaultValue();
        for (auto const& [name, value] : fallbacks) {
            if (name == rule.Name()) {
                fallback = value;
            }
        }
        if (!rule.Config().Empty() && (values_.Has(rule.Name()) || !fallback.Empty())) {
            out << prefix << rule.Config() << rule.ConfigValue(StoredOr(rule.Name(), fallback))
                << Io::Endl;
        }
    }
}

} // namespace Orlo
