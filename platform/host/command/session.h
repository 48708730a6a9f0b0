#pragma once

#include "host/command/answer.h"
#include "host/command/matcher.h"

namespace Command {

// One user's conversation with the command tree: who it is, and in which mode. A session belongs to
// one thread at a time; any number of them may run side by side. None outlives the commands.
class Session {
public:
    Session() = default;
    Session(Session const&) = delete;
    Session& operator=(Session const&) = delete;

    // For the commands that act on the session itself: the one that `response` came from.
    static Session& Of(Response& response);

    // `answer` is a fresh one. Returns when the command is done or the thread is interrupted.
    void Run(CString const& text, Answer& answer);

    // What may follow the whole words of `text`; nothing when they begin no command.
    void ListNext(CString const& text, Choices& choices);

    CString Prompt() const; // of the current mode; empty at the top
    void SetContext(Context const& context) { origin_.context = context; }
    void LeaveMode(); // back to where the user was before entering it
    void LeaveAllModes() { path_.Clear(); }

private:
    class Reply;

    // A group on the path of the current mode.
    struct Group {
        Step step;
        String texts[Step::MAX_ARGUMENTS]; // what the step's values view
        bool entered = false;              // a line ended here, and did not just pass through
    };

    Step const* Mode_() const;
    void ListNext_(Matcher& matcher, Choices& choices) const;
    void Help_(Io::OStream& out) const;
    void Execute_(Answer& answer);
    void Enter_(Step const* mode, Step const& last);
    [[nodiscard]] bool Keep_(Step const* mode, Step const& step);
    void DropPassedGroups_();

    Origin origin_;
    Line line_;
    AutoPVector<Group> path_;
};

} // namespace Command
