#pragma once

#include "core/parameters.h"
#include "core/rpc.h"
#include "core/status.h"
#include "host/document/json.h"
#include "host/event/feedback.h"
#include "host/system/dashboard.h"
#include "host/system/dns.h"
#include "host/system/info.h"
#include "host/system/instance_number.h"
#include "host/system/mode.h"
#include "host/system/qovi.h"
#include "host/system/schedule.h"

namespace Orlo {

struct RequestItem;

// The SIP line store: the common SIP settings and up to ten lines. The daemon knows a line only by
// its position here, so every reordering needs a restart.
//
// Public operations take the store's lock and private ones expect it held. Where an operation takes
// a line id and a parameter name, an empty id means the common section.
class Sip : public Core::Module::Component, public FeedbackListener {
public:
    static constexpr CString IDENT = "Orlo::Sip";

    static constexpr CString DTMF_MODES[] = {"rfc2833", "sip-info", "inband"};
    static constexpr CString TRANSPORTS[] = {"udp", "tcp", "tls", "udp6", "tcp6", "tls6"};
    static constexpr CString AUDIO_PROTOCOLS[] = {"rtp", "srtp", "both"};
    static constexpr CString SESSION_TIMER_MODES[] = {"disable", "optional", "required", "always"};
    static constexpr CString TLS_SECURITY_MODES[] = {"sip-tls", "sips"};

    // A codec's position in the first list is its digit in a line's "codecs", for either adapter.
    static constexpr CString DECT_AUDIO_CODECS[] = {"g711u", "g711a", "g726", "g722"};
    static constexpr CString FXS_AUDIO_CODECS[] = {"g711u", "g711a"};

    static constexpr uint32_t CADENCE_RULES_NUM = 3;

    enum class MaskT { INCOMING, OUTGOING };

    // Successes that need no restart of the daemon.
    static constexpr ReturnT DISABLE_UNCHANGED{0x09E50029};
    static constexpr ReturnT PARAM_UNCHANGED{0x09E5002A};
    static constexpr ReturnT PARAM_ALREADY_RESET{0x09E5002B};
    static constexpr ReturnT CADENCE_RULE_UNCHANGED{0x09E50033};
    static constexpr ReturnT CADENCE_RULE_ALREADY_RESET{0x09E50035};
    static constexpr ReturnT RTP_RANGE_UNCHANGED{0x09E50070};
    static constexpr ReturnT RTP_RANGE_ALREADY_RESET{0x09E50075};
    static constexpr ReturnT CODEC_ALREADY_LISTED{0x09E5007D};
    static constexpr ReturnT CODEC_NOT_LISTED{0x09E50083};
    static constexpr ReturnT CODECS_ALREADY_RESET{0x09E50089};
    static constexpr ReturnT DIGIT_MAP_PUSHED{0x09E50103};
    static constexpr ReturnT SUBSTITUTE_PUSHED{0x09E50104};

    static constexpr ReturnT CADENCE_RULE_UNDEFINED{0x09E50036};
    static constexpr ReturnT RESTART_NEEDED{0x09E5011A};
    static constexpr ReturnT STILL_FETCHING{0x09E50123};

    struct Line;

    // store.cpp
    Sip(Core::Mode const& mode, Core::Qovi const& qovi, Core::Dashboard& dashboard,
        Core::Schedule::Manager const& schedules, Core::System::Info const& info, Rpc& rpc,
        Dns::Manager const& dns);
    ~Sip() override;

    static Sip* Gptr(); // for other modules; null while there is no store
    bool Initialized() const { return initialized_; }
    CString Ident() const override { return IDENT; }

    ReturnT Create(CString const& id);
    ReturnT Delete(CString const& id);
    ReturnT GetIds(StringVector& ids) const;
    ReturnT GetSelectionIds(StringVector& ids) const;
    ReturnT SetInstanceNumber(CString const& id, CString const& number);
    ReturnT GetInstanceNumber(CString const& id, uint32_t& number) const;
    ReturnT SetDisable(CString const& id, bool disabled);
    ReturnT GetDisable(CString const& id, bool& disabled) const;
    ReturnT SetAdminOnly(CString const& id, bool adminOnly);
    ReturnT GetAdminOnly(CString const& id, bool& adminOnly) const;
    void SetProvider(Core::InstanceNumberProvider& provider);

    // parameters.cpp
    ReturnT CheckParam(CString const& id, CString const& name, CString const& value) const;
    ReturnT SetParam(CString const& id, CString const& name, CString const& value,
                     String& description);
    ReturnT RstParam(CString const& id, CString const& name, String& defaultValue,
                     String& description);
    template <class T> // String, uint32_t or bool
    ReturnT GetParam(CString const& id, CString const& name, T& value, ParamFilterT filter) const;

    ReturnT AddCodec(CString const& id, CString const& codec);
    ReturnT DelCodec(CString const& id, CString const& codec);
    ReturnT RstCodecs(CString const& id);
    ReturnT GetCodecs(CString const& id, StringVector& codecs, ParamFilterT filter) const;

    ReturnT SetRtpRange(CString const& port, CString const& endPort);
    ReturnT RstRtpRange();
    ReturnT GetRtpRange(uint32_t& port, uint32_t& endPort) const;

    // masks.cpp. A phone is a handset's IPUI or an FXS port id.
    ReturnT AddMaskItem(CString const& id, MaskT kind, CString const& phone);
    ReturnT AddMaskItem(CString const& phone); // to both masks of every line
    ReturnT DelMaskItem(CString const& id, MaskT kind, CString const& phone);
    ReturnT GetMaskItems(CString const& id, MaskT kind, StringVector& phones) const;
    ReturnT ClrHandset(CString const& phone);
    void SetFxsEnabled(bool enabled);

    // cadence_rules.cpp
    ReturnT SetCadenceRule(CString const& id, CString const& rule, CString const& cadence,
                           CString const& digitMap);
    ReturnT RstCadenceRule(CString const& id, CString const& rule);
    ReturnT GetCadenceRule(CString const& id, CString const& rule, String& cadence,
                           String& digitMap) const;
    [[nodiscard]] static bool GetAcceptableCadenceRules(StringVector& rules);
    [[nodiscard]] bool GetAvailableCadenceRules(StringVector& rules, CString const& id) const;

    // config.cpp
    ReturnT WriteConfig(Io::OStream& out) const;
    void OnConfigWritten(); // the file is in place

    // events.cpp
    unsigned OnFeedback(Feedback const& feedback) override;
    void SetReady(bool ready);
    void SetDebug(bool debug);
    void OnSystemReady();

    // schedules.cpp
    ReturnT SetDndSchedule(CString const& id, CString const& schedule);
    ReturnT SetForwardSchedule(CString const& id, CString const& schedule);
    ReturnT SetForwardIfBusySchedule(CString const& id, CString const& schedule);
    ReturnT SetForwardIfTimeoutSchedule(CString const& id, CString const& schedule);
    ReturnT GetDndSchedule(CString const& id, String& schedule) const;
    ReturnT GetForwardSchedule(CString const& id, String& schedule) const;
    ReturnT GetForwardIfBusySchedule(CString const& id, String& schedule) const;
    ReturnT GetForwardIfTimeoutSchedule(CString const& id, String& schedule) const;
    ReturnT DelDndSchedule(CString const& id);
    ReturnT DelForwardSchedule(CString const& id);
    ReturnT DelForwardIfBusySchedule(CString const& id);
    ReturnT DelForwardIfTimeoutSchedule(CString const& id);
    ReturnT OnInit() const; // the daemon has started with every setting in force
    ReturnT OnSchedule(CString const& schedule, bool started);
    ReturnT DelSchedule(CString const& schedule);

    // try_dial.cpp. Both wait for the daemon, with the lock released.
    ReturnT AttachTryDialTo(Xml::Node const& node, CString const& phone, CString const& number);
    ReturnT AttachTryDialExtTo(Xml::Node const& node, CString const& number);
    [[nodiscard]] bool GetTryDialPhoneIdentifiers(StringVector& phones) const;

    // profiles.cpp
    ReturnT ListProfiles(Xml::Node const& node); // STILL_FETCHING: ask again later
    static ReturnT AttachDefaultProfileTo(Xml::Node const& node);

    // documents.cpp
    bool AttachStatusTo(CString const& lineId, Xml::Node const& node) const;
    bool AttachLineBlacklistTo(CString const& lineId, Xml::Node const& node) const;
    bool AttachLineWhitelistTo(CString const& lineId, Xml::Node const& node) const;
    [[nodiscard]] bool AttachLinesTo(Json::Document& document) const;

private:
    class Lister_;
    struct Binding_;
    struct DialRule_;
    struct List_;

    enum class ParamStateT_ { IN_FORCE, OFF };

    static constexpr CString LINES_KEY_ = "DECT_SIP_LINES";
    static Parameters::Dialect const DIALECT_;
    static Binding_ const BINDINGS_[4];

    // rules.cpp
    [[nodiscard]] bool BuildCommonRules_();
    [[nodiscard]] bool BuildLineRules_();

    // store.cpp
    void SortLines_();
    void OnReordered_();

    // parameters.cpp
    Parameters* FindSection_(CString const& id);
    Parameters const* FindSection_(CString const& id) const;

    // masks.cpp
    ReturnT ApplyPhoneMask_(CString const& id) const; // of every line for an empty id
    ReturnT PushMask_(Line const& line, MaskT kind) const;

    // config.cpp
    ReturnT WriteNameServer_(Io::OStream& out) const;
    void WriteLine_(Io::OStream& out, Line const& line, CString const& prefix,
                    uint32_t& takenIds) const;

    // events.cpp
    unsigned OnRegistration_(Feedback const& feedback);
    unsigned OnHandset_(Feedback const& feedback);
    ReturnT Tell_(CString const& command) const;
    bool PushLine_(Line const& line) const;
    ReturnT ApplyDigitMap_(Line const& line) const;
    ReturnT ApplySubstitute_(Line const& line) const;
    ReturnT PushDialRule_(Line const& line, DialRule_ const& rule) const;
    void PublishLineCount_(uint32_t failure);

    // schedules.cpp
    ReturnT Bind_(Binding_ const& binding, CString const& id, CString const& schedule);
    ReturnT GetBound_(Binding_ const& binding, CString const& id, String& schedule) const;
    ReturnT Unbind_(Binding_ const& binding, CString const& id);
    ReturnT ApplySchedule_(Binding_ const& binding, Line const& line, ParamStateT_ state) const;

    // try_dial.cpp
    CString GetPhoneId(CString const& phone) const;
    bool Ask_(RequestItem& request, CString const& command, Time::Span timeout);
    ReturnT AttachHandsetAnswer_(Xml::Node const& node, StringMap const& reply,
                                 unsigned slot) const;
    ReturnT AttachHandset_(Xml::Node const& handset, StringMap const& reply, unsigned slot,
                           CString const& dest) const;
    bool FailTryDials_(CString const* handset);
    void CancelTryDials_();
    unsigned OnTryDial_(Feedback const& feedback);
    unsigned OnTryDialExt_(Feedback const& feedback);
    unsigned OnErrorMedium_(Feedback const& feedback);
    unsigned OnErrorHigh_(Feedback const& feedback);

    // documents.cpp
    [[nodiscard]] bool AttachLine_(Xml::Node const& lines, Line const& line) const;
    [[nodiscard]] bool AttachList_(List_ const& list, CString const& lineId,
                                   Xml::Node const& node) const;

    Core::Mode const& mode_;
    Core::Qovi const& qovi_;
    Core::Schedule::Manager const& schedules_;
    Core::System::Info const& info_;
    Dns::Manager const& dns_;
    Rpc& rpc_;

    Condition mutex_{77}; // guards the fields below; try-dial requests wait on it
    bool initialized_ = false;
    bool ready_ = false;
    bool reordered_ = false; // since the daemon's file was written
    bool debug_ = false;
    bool fxsEnabled_ = false;
    RuleTable commonRules_;
    RuleTable lineRules_;
    Parameters common_;
    AutoPVector<Line> lines_;
    StringMap handsetNumbers_; // IPUI to the daemon's number of the handset
    AutoPVector<RequestItem> requests_;
    Core::InstanceNumberProvider* provider_;
    Core::Dashboard::KeyHolder dashboard_;
    std::unique_ptr<Lister_> lister_;
};

} // namespace Orlo
