/*
 * Gives locked access to the settings of an FXS adapter, which the fxs_ member holds and checks.
 * Setters and resets pass the result of Fxs through ApplyIfChanged_ or Forward_, naming the code
 * that means nothing changed, and then log what was done using the descriptions Fxs has filled in.
 * The lists of permitted values come from static functions of Fxs and need no lock.
 */
#include "manager/manager.h"

namespace Orlo {
namespace {

// What a reset says about one parameter.
struct Reset_ {
    // Leaves out the word when there is no default to name, so that the message does not end in a
    // dangling "to".
    char const* To() const { return defaultValue.Empty() ? "" : " to "; }

    String defaultValue;
    String description;
};

// Together with the port this forms part of a message: port "1" gives "FXS port 1", and an empty
// port gives plain "FXS".
char const* PortWord_(CString const& port)
{
    return port.Empty() ? "" : " port ";
}

} // namespace

ReturnT Manager::SetFxsParam(CString const& port, CString const& name, CString const& value)
{
    Lock const lock(mutex_);

    String description;
    ReturnT const result = fxs_.SetParam(port, name, value, description);
    // When this is false the result of Fxs goes back as it is, and the message about a new value
    // is not logged.
    if (!ApplyIfChanged_(result, {Fxs::PARAM_UNCHANGED})) {
        return result;
    }
    return StatusLog(IDENT, 0x09E40320, "set FXS%1%2 %3 to \"%4\"", PortWord_(port), port,
                     description, value);
}

ReturnT Manager::RstFxsParam(CString const& port, CString const& name)
{
    Lock const lock(mutex_);

    Reset_ reset;
    ReturnT const result = fxs_.RstParam(port, name, reset.defaultValue, reset.description);
    if (!ApplyIfChanged_(result, {Fxs::PARAM_ALREADY_RESET})) {
        return result;
    }
    // With port "1", description "gain" and default "5" this reads "reset FXS port 1 gain to 5";
    // without port and default it is "reset FXS gain".
    return StatusLog(IDENT, 0x09E40321, "reset FXS%1%2 %3%4%5", PortWord_(port), port,
                     reset.description, reset.To(), reset.defaultValue);
}

template <class T>
ReturnT Manager::GetFxsParam(CString const& port, CString const& name, T& value,
                             ParamFilterT filter) const
{
    Lock const lock(mutex_);

    return fxs_.GetParam(port, name, value, filter);
}

// The template's body is in this source file, so other sources can link only against the types
// instantiated here. A further value type needs its own line.
template ReturnT Manager::GetFxsParam(CString const&, CString const&, String&, ParamFilterT) const;
template ReturnT Manager::GetFxsParam(CString const&, CString const&, int32_t&, ParamFilterT) const;
template ReturnT Manager::GetFxsParam(CString const&, CString const&, uint32_t&,
                                      ParamFilterT) const;
template ReturnT Manager::GetFxsParam(CString const&, CString const&, bool&, ParamFilterT) const;

ReturnT Manager::SetFxsEchoCancThresholds(CString const& mute, CString const& unmute)
{
    Lock const lock(mutex_);

    String muteName;
    String unmuteName;
    // The pair is checked together before either value is stored. After that each step runs only
    // if the one before has not failed, and the first failure is what the caller gets.
    ReturnT result = Fxs::CheckEchoCancThresholds(mute, unmute);
    if (!result.Failed()) {
        result =
            Forward_(fxs_.SetParam({}, Fxs::MUTE_THRESHOLD, mute, muteName), Fxs::PARAM_UNCHANGED);
    }
    if (!result.Failed()) {
        result = Forward_(fxs_.SetParam({}, Fxs::UNMUTE_THRESHOLD, unmute, unmuteName),
                          Fxs::PARAM_UNCHANGED);
    }
    return result.Failed() ? result
                           : StatusLog(IDENT, 0x09E40384, "set FXS %1 to \"%2\" and %3 to \"%4\"",
                                       muteName, mute, unmuteName, unmute);
}

ReturnT Manager::RstFxsEchoCancThresholds()
{
    Lock const lock(mutex_);

    // Runs under the lock taken above. The port is left empty, and the default and description are
    // collected for the common message at the end.
    auto const reset = [this](CString const& name, Reset_& said) {
        return Forward_(fxs_.RstParam({}, name, said.defaultValue, said.description),
                        Fxs::PARAM_ALREADY_RESET);
    };
    Reset_ mute;
    Reset_ unmute;
    ReturnT result = reset(Fxs::MUTE_THRESHOLD, mute);
    if (!result.Failed()) {
        result = reset(Fxs::UNMUTE_THRESHOLD, unmute);
    }
    if (result.Failed()) {
        return result;
    }
    return StatusLog(IDENT, 0x09E40385, "reset FXS %1%2%3 and %4%5%6", mute.description, mute.To(),
                     mute.defaultValue, unmute.description, unmute.To(), unmute.defaultValue);
}

bool Manager::GetFxsPortIds(StringVector& ids) const
{
    // Takes no lock because the call is static and reads nothing of this manager.
    return Fxs::GetPortIds(ids);
}

bool Manager::GetFxsCountryCodes(StringVector& codes) const
{
    return Fxs::GetCountryCodes(codes);
}

bool Manager::GetFxsPortImpedances(StringVector& presets) const
{
    return Fxs::GetFxsPortImpedances(presets);
}

bool Manager::GetFxsPulseDialModes(StringVector& modes) const
{
    return Fxs::GetPulseDialModes(modes);
}

} // namespace Orlo
