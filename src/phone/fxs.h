#pragma once

#include "core/parameters.h"
#include "core/rpc.h"
#include "host/system/info.h"

namespace Orlo {

// The settings of the FXS adapter and of its two analogue ports. An empty port id means the
// adapter.
class Fxs : public Core::Module::Component {
public:
    static constexpr CString IDENT = "Orlo::Fxs";

    static constexpr CString PORT_IDS[] = {"1", "2"};
    static constexpr CString PORT_MASK_IDS[] = {"A", "B"}; // the ports in the daemon's phone masks
    static constexpr CString PORT_NAMES[] = {"phone 1", "phone 2"}; // until the user names them

    static constexpr CString MUTE_THRESHOLD = "echo-canc-mute-th";
    static constexpr CString UNMUTE_THRESHOLD = "echo-canc-unmute-th";

    static constexpr ReturnT SAME_ADAPTER{0x09E9001E};
    static constexpr ReturnT PARAM_UNCHANGED{0x09E90028};
    static constexpr ReturnT PARAM_ALREADY_RESET{0x09E90029};
    static constexpr ReturnT PARAM_NOT_SET{0x89E90042};

    Fxs(Core::System::Info const& info, Rpc const& rpc);

    bool Initialized() const { return initialized_; }

    static CString PortIndexToId(size_t index); // both empty for an index that is no port's
    static CString PortIndexToMaskId(size_t index);
    static bool IsPortId(CString const& id);

    [[nodiscard]] static bool GetPortIds(StringVector& ids);
    [[nodiscard]] static bool GetLineMaskIds(StringVector& ids);
    [[nodiscard]] static bool GetAllowedPagingArguments(StringVector& arguments);
    [[nodiscard]] static bool GetCountryCodes(StringVector& codes); // these three clear the list
    [[nodiscard]] static bool GetFxsPortImpedances(StringVector& presets);
    [[nodiscard]] static bool GetPulseDialModes(StringVector& modes);

    // Starts the firmware of an adapter that sits in its bootloader. Blocks for up to 20 s.
    static ReturnT StartFxsFirmware(CString const& tty);

    ReturnT SetParam(CString const& port, CString const& name, CString const& value,
                     String& description);
    ReturnT RstParam(CString const& port, CString const& name, String& defaultValue,
                     String& description);
    template <class T> // String, int32_t, uint32_t or bool
    ReturnT GetParam(CString const& port, CString const& name, T& value, ParamFilterT filter) const;
    static ReturnT CheckEchoCancThresholds(CString const& mute, CString const& unmute);

    ReturnT SetSerial(CString const& serial);
    ReturnT RstSerial();
    ReturnT GetSerial(String& serial) const;
    ReturnT Initialize(CString const& serial); // with the one that the daemon reported

    ReturnT StartPaging(CString const& port); // all ports for an empty text
    ReturnT StopPaging();

    ReturnT WriteConfig(Io::OStream& out) const;
    bool AttachPortsTo(Xml::Node const& node) const;
    bool AttachStatusTo(Xml::Node const& node) const;

private:
    Parameters* FindSection_(CString const& port);
    Parameters const* FindSection_(CString const& port) const;
    ReturnT AfterChange_(CString const& name, ReturnT result);
    ReturnT UpdateDafaultImpedance_();

    Mutex mutex_{77}; // guards the values, the rules' defaults and the serial
    bool initialized_ = false;
    Rpc const& rpc_;
    RuleTable commonRules_;
    RuleTable portRules_;
    Parameters common_;
    Parameters ports_[std::size(PORT_IDS)];
    String serial_;
};

} // namespace Orlo
