#pragma once

#include "host/document/xml.h"
#include "host/event/feedback.h"
#include "host/values/string_map.h"
#include "host/values/string_vector.h"

namespace Orlo {

inline constexpr CString ORLO_VERSION_NAMES_[] = {
    "app_name",       "app_version", "app_suffix", "compile_date",    "sip_name",   "sip_version",
    "sip_status",     "tel_type",    "tel_name",   "tel_api_version", "tel_serial", "tel_fw_date",
    "tel_fw_version", "dect_rfpi",   "dect_manic", "dect_modic",
};

inline constexpr CString HANDSET_NAMES_[] = {"id",       "status", "name",    "manic",
                                             "modic",    "catiq1", "catiq20", "catiq21",
                                             "melodies", "nemo",   "model"};

inline constexpr CString LINE_STATUS_[] = {"code", "status", "description"};

// What the daemon last said about one thing: itself, a handset, or a line's registration.
class Status {
public:
    explicit Status(StringTable keys) : keys_(keys) {}

    // Starts afresh from the message's fields that are among the keys and not empty.
    [[nodiscard]] bool SetStatus(Feedback const& feedback);
    [[nodiscard]] bool UpdateStatus(CString const& name, Piece const& value); // any name

    CString operator[](CString const& name) const { return values_[name]; }

    void AttachTo(Xml::Node const& node) const;                    // what it holds
    void AttachTo(Xml::Node const& node, StringTable names) const; // these, held or not

private:
    StringTable keys_;
    StringMap values_;
};

} // namespace Orlo
