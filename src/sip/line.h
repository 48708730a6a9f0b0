#pragma once

#include "sip/sip.h"

#include <optional>

// What the source files of the line store share. Nobody else needs it.
namespace Orlo {

struct Sip::Line {
    struct MaskItem {
        MaskT kind;
        String phone;
    };

    struct CadenceRule {
        uint32_t index;
        String cadence;
        String digitMap;
    };

    Line(Parameters::Dialect const& dialect, RuleTable const& rules)
        : params(dialect, "line", rules)
    {}

    CString Name() const { return params.StoredOr("name", id); }
    uint32_t Priority() const;

    // Whether the running daemon has this line, and so takes commands about it.
    bool IsLive() const { return !disabled && status.has_value(); }
    CString Identifier() const; // its name in those commands

    // Why there is no registration to show; empty when there is one.
    CString MissingStatus(bool daemonReady) const;

    String id;
    bool disabled = false;
    bool adminOnly = false;
    uint32_t instanceNumber = 0;
    Parameters params;
    std::optional<Status> status;          // from the daemon's first word on it until it stops
    AutoPVector<MaskItem> maskItems;       // in the order added
    AutoPVector<CadenceRule> cadenceRules; // in the order added
    String dndSchedule;                    // the four are empty when not bound
    String forwardSchedule;
    String forwardIfBusySchedule;
    String forwardIfTimeoutSchedule;
};

// A try-dial request, from its command until its caller has read the outcome.
struct RequestItem {
    enum class StateT { PENDING, DONE, CANCELLED, FAILED, NO_MEMORY };

    bool extended;
    String handset; // the daemon's id of the phone; plain requests only
    String number;
    StringMap reply;
    StateT state = StateT::PENDING;
};

Sip::Line* Find_(AutoPVector<Sip::Line>& lines, CString const& id);
Sip::Line const* Find_(AutoPVector<Sip::Line> const& lines, CString const& id);
ReturnT LineNotFound_(uint32_t code, CString const& id);

// The position in the daemon's name of a line, "line3"; CString::NOT_FOUND for any other text.
size_t LineIndex_(CString const& account);

// The number in the daemon's name of a handset, "hs2" or "2"; empty for any other text.
CString HandsetId_(CString const& phone);

} // namespace Orlo
