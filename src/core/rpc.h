#pragma once

#include "host/document/xml.h"
#include "host/log/status.h"
#include "host/module/module.h"
#include "host/thread/mutex.h"
#include "host/values/string_vector.h"

#include <atomic>

namespace Orlo {

// The only way to the daemon: commands as datagrams, queries over its stream socket.
class Rpc : public Core::Module::Component {
public:
    static constexpr CString INPUT_SOCKET = "/var/run/orlo-input.socket";
    static constexpr CString SERVER_SOCKET = "/var/run/orlo-server.socket";
    static constexpr CString FEEDBACK = "/var/run/orlo-notify.fb";

    enum class CheckT { NONE, DIGIT_MAP, SUBSTITUTE };

    // Where a text stands in a command. The daemon's grammar has no escapes, so that decides which
    // characters would let the text pass for more than one argument.
    enum class ArgumentT {
        LAST,   // unquoted, and the rest of the command
        BARE,   // unquoted, with others behind it
        QUOTED, // between double quotes
    };

    static bool IsSafeArgument(CString const& text, ArgumentT place);
    static ReturnT CheckArgument(CString const& what, CString const& text, ArgumentT place);

    // Has the daemon's executable judge a value. A value that it rejects is a successful check.
    static ReturnT SyntaxCheck(CString const& value, CheckT kind, bool& valid);

    // The same for a value of `what` that is to be stored. Until the host is ready it is replaying
    // the saved configuration, whose values were checked when they were saved: one whose check
    // cannot run is kept unchecked, as refusing it would lose it at the next save. After a check
    // that timed out the replay starts the checker no more, so that one that hangs costs the start
    // one time-out; after one that crashed it goes on checking.
    ReturnT CheckValue(CString const& what, CString const& value, CheckT kind, bool& valid);
    void OnSystemReady(); // the replay is over

    ReturnT SendCommand(CString const& command) const; // refused while the daemon is not ready
    ReturnT SendCommandQueued(CString const& command); // held while it is not ready
    ReturnT SendCommandIfReady(CString const& command) const; // dropped while it is not ready
    ReturnT SendCommandExit();
    ReturnT SendCommandExitToBootloader();

    void SetReady(bool ready);
    void PushQueuedCommands();
    void ClearQueuedCommands();

    // Append an element per record of the reply. After a failure those read so far stay. A zero
    // time-out stands for 5 s.
    ReturnT GetCalls(CString const& command, StringTable fields, size_t maxLine,
                     Xml::Node const& node, Time::Span timeout) const;
    ReturnT GetContacts(CString const& command, size_t maxLine, Xml::Node const& node,
                        Time::Span timeout) const;

private:
    struct QueryKind_;

    ReturnT SendLast_(CString const& command);
    ReturnT Query_(QueryKind_ const& kind, CString const& command, StringTable fields,
                   size_t maxLine, Xml::Node const& node, Time::Span timeout) const;

    enum class PhaseT_ { REPLAY, REPLAY_UNCHECKED, READY };

    // Apart from the lock, as a check runs for seconds, and a query holds the lock as long.
    std::atomic<PhaseT_> phase_{PhaseT_::REPLAY};

    Mutex mutex_{145};
    bool ready_ = false; // guarded by mutex_
    StringVector queue_; // guarded by mutex_; oldest first
};

} // namespace Orlo
