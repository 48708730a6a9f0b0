#pragma once

#include "core/parameters.h"
#include "host/document/xml.h"
#include "host/io/stream.h"
#include "host/module/module.h"
#include "host/thread/mutex.h"

#include <array>

namespace Orlo {

// The ring cadences. The daemon learns them only from its configuration file.
class Phone : public Core::Module::Component {
public:
    static constexpr uint32_t CADENCES_MAX_NUM = 6;
    static constexpr uint32_t CADENCE_PERIODS_MAX_NUM = 3;
    static constexpr uint32_t CADENCE_PERIOD_MIN = 200; // ms; 0 means no such period
    static constexpr uint32_t CADENCE_PERIOD_MAX = 5000;
    static constexpr uint32_t DEFAULT_PHONE_PAGING_CADENCE = 0;
    static constexpr uint32_t DEFAULT_PHONE_INTERCOM_CADENCE = 0;

    static constexpr ReturnT CADENCE_UNCHANGED{0x09EA000C};
    static constexpr ReturnT CADENCE_ALREADY_DEFAULT{0x09EA000D};
    static constexpr ReturnT PAGING_UNCHANGED{0x09EA0015};
    static constexpr ReturnT PAGING_ALREADY_DEFAULT{0x09EA0017};
    static constexpr ReturnT INTERCOM_UNCHANGED{0x09EA001F};
    static constexpr ReturnT INTERCOM_ALREADY_DEFAULT{0x09EA0021};

    // Each period's ringing and silence, in the order of PERIOD_NAMES.
    using Cadence = std::array<uint32_t, size_t{2} * CADENCE_PERIODS_MAX_NUM>;
    using CadenceTexts = std::array<CString, std::tuple_size_v<Cadence>>;

    static constexpr CadenceTexts PERIOD_NAMES = {"active1",  "passive1", "active2",
                                                  "passive2", "active3",  "passive3"};
    static constexpr CString CADENCE_IDS[CADENCES_MAX_NUM] = {"0", "1", "2", "3", "4", "5"};

    Phone();

    // Constants, so that the line store may ask under its own lock, which ranks with this one.
    static constexpr uint32_t GetCadenceMin() { return 0; }
    static constexpr uint32_t GetCadenceMax() { return CADENCES_MAX_NUM - 1; }
    [[nodiscard]] static bool GetAvailableCadences(StringVector& ids);
    [[nodiscard]] static bool GetAvailableCadencePeriods(StringVector& ids);

    ReturnT SetCadence(CString const& id, CadenceTexts const& periods);
    ReturnT RstCadence(CString const& id); // all of them for an empty id
    ReturnT GetCadence(CString const& id, Cadence& periods) const;

    ReturnT SetPagingCadence(CString const& id);
    ReturnT RstPagingCadence();
    ReturnT GetPagingCadence(String& value, ParamFilterT filter) const;

    ReturnT SetIntercomCadence(CString const& id);
    ReturnT RstIntercomCadence();
    ReturnT GetIntercomCadence(String& value, ParamFilterT filter) const;

    ReturnT WriteConfig(Io::OStream& out) const;
    ReturnT AttachCadencesTo(Xml::Node const& node, CString const& id) const;

private:
    struct Use_;
    static Use_ const PAGING_;
    static Use_ const INTERCOM_;

    ReturnT Choose_(Use_ const& use, CString const& id);
    ReturnT ChooseDefault_(Use_ const& use);
    ReturnT GetChoice_(Use_ const& use, String& value, ParamFilterT filter) const;
    ReturnT AttachCadence_(Xml::Node const& node, uint32_t index) const;

    Mutex mutex_{77}; // guards all fields
    std::array<Cadence, CADENCES_MAX_NUM> cadences_;
    uint32_t paging_ = DEFAULT_PHONE_PAGING_CADENCE;
    uint32_t intercom_ = DEFAULT_PHONE_INTERCOM_CADENCE;
};

} // namespace Orlo
