/*
 * Writes the daemon's state to a file as lines of a name and a value. Status_ works out from its
 * arguments which report is wanted and where it goes, Describe_ composes the text, and an event
 * tells how the write went. The text is complete before the file is written.
 */
#include "daemon/daemon.h"

#include <cerrno>

// Anybody who may look at the router's status reads this, so it names no password and no PIN.
std::string Daemon::Describe_(bool full) const
{
    std::string text;
    auto const add = [&](std::string const& name, std::string const& value) {
        // An empty value appears as "-", so each name is followed by something.
        text += name + ": " + (value.empty() ? "-" : value) + '\n';
    };

    add("adapter", adapter_.Model());
    add("firmware", adapter_.Recall().firmware);
    add("wan address", wanAddress_);
    add("files path", directory_);
    add("registration", registrationEnd_ ? "open" : "closed");
    add("paging", paging_);
    for (Line const& line : lines_) {
        add(line.account + " name", line.name);
        // A disabled line may still hold a status from an earlier report, which is not shown.
        add(line.account + " status", line.enabled ? line.status : "disabled");
        add(line.account + " in mask", line.inMask);
        add(line.account + " out mask", line.outMask);
        add(line.account + " digit map", line.digitMap);
        add(line.account + " substitute", line.substitute);
        add(line.account + " dnd", line.dnd);
        add(line.account + " forward", line.forward);
        add(line.account + " forward if busy", line.forwardIfBusy);
        add(line.account + " forward if timeout", line.forwardIfTimeout);
        add(line.account + " forward timeout", line.forwardTimeout);
    }
    for (auto const& [number, handset] : handsets_) {
        std::string const identifier = PhoneIdentifier_(number);
        add(identifier + " ipui", handset.ipui);
        add(identifier + " name", handset.Name());
        add(identifier + " cadence", handset.cadence);
        add(identifier + " interceptable", handset.interceptable);
        add(identifier + " pickupable", handset.pickupable);
    }
    // The full report is the short one with the process number and the counters added at the end.
    if (full) {
        add("pid", std::to_string(getpid()));
        add("active calls", std::to_string(activeCalls_.size()));
        add("history records", std::to_string(history_.Size()));
        add("contacts", std::to_string(phonebook_.Size()));
        add("refused commands", std::to_string(refused_));
    }
    return text;
}

void Daemon::Status_(Arguments arguments)
{
    bool const full = arguments[0] == "full";
    // Accepts either a path alone or "full" and a path. "full" without a path is refused, and so
    // is a second argument after a plain path.
    Require(full != arguments[1].empty());
    std::string const& path = arguments[full ? 1 : 0];

    bool const written = WriteFile(path, Describe_(full));
    // Read straight after the write, before another call can change errno. After a success its
    // value means nothing, so 0 is reported.
    int const error = written ? 0 : errno;
    feedback_.Event("status", {{"status", written ? "success" : "failure"},
                               {"type", full ? "full" : "short"},
                               {"filename", path},
                               {"error", std::to_string(error)}});
}
