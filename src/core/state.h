#pragma once

#include "host/document/xml.h"
#include "host/log/status.h"

namespace Orlo {

constexpr CString ORLO_STATE_FILE_PATH = "/var/run/orlo.status";

// Follows a request for the daemon's detailed report, which it answers by writing a file.
class State {
public:
    enum class CmdStateT { NONE, SENT, WRITTEN, FAILED };

    enum class DectStateT {
        RUNNING,
        DISABLED,
        STARTING,
        STOPPING,
        NOT_CONFIGURED,
        NOT_PLUGGED,
        REBOOTING,
        FIRMWARE_UPDATE,
    };

    void Set(CmdStateT state) { state_ = state; }
    CmdStateT Get() const { return state_; }

    static CString GetFilePath(); // empty when its directory is missing

    // For a running service this adds the lines of the report, and deletes its file.
    static ReturnT AttachTo(Xml::Node const& node, DectStateT state);

private:
    CmdStateT state_ = CmdStateT::NONE;
};

} // namespace Orlo
