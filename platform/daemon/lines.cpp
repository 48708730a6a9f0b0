/*
 * Fills the table of lines from the configuration and answers the commands that concern them:
 * forwarding, registration status and trial dialling. The account, "line" and one digit, ties the
 * steps together: LoadLines_ makes it from the position, Line_ finds a line by it, and LinesFor_
 * reads the position back from its last character. Both trial commands share LinesFor_ and only
 * report the outcome through feedback_.
 */
#include "daemon/daemon.h"

#include <algorithm>

namespace {

constexpr size_t MOST_LINES_ = 10; // a line's position is one digit

} // namespace

void Daemon::LoadLines_()
{
    // The number of lines loaded so far is also the next position, so the table has no gaps: with
    // entries 0, 1 and 3 configured, loading ends at 2 and entry 3 is not read.
    while (lines_.size() < MOST_LINES_) {
        std::string const position = std::to_string(lines_.size());
        auto const value = [&](char const* key, char const* fallback = "") {
            return config_.Text("sip.lines[" + position + "]." + key, fallback);
        };
        // An empty value marks the end of the list. A line set to "0" is still stored, as
        // disabled, so that the lines after it keep their positions.
        if (value("enabled").empty()) {
            return;
        }
        lines_.push_back({.account = "line" + position,
                          .id = value("id"),
                          .enabled = value("enabled") == "1",
                          .name = value("name"),
                          .digitMap = value("digit_map"),
                          .substitute = value("substitute"),
                          .dnd = value("do_not_disturb", "0"),
                          .forward = value("fwd_uncond"),
                          .forwardIfBusy = value("fwd_busy"),
                          .forwardIfTimeout = value("fwd_timeout"),
                          .forwardTimeout = value("fwd_timeout_timer")});
    }
}

Daemon::Line& Daemon::Line_(std::string const& account)
{
    // An account that no line has ends the command with a Refusal, so callers may use the
    // reference unchecked.
    auto const line = std::ranges::find(lines_, account, &Line::account);
    Require(line != lines_.end());
    return *line;
}

void Daemon::ReportLine_(Line& line, std::string const& code, std::string const& status,
                         std::string const& description)
{
    // Only the status outlives the event, for later reports; the code and the description are just
    // passed on.
    line.status = status;
    feedback_.Event("sip_registration", {{"account", line.account},
                                         {"line", line.id},
                                         {"code", code},
                                         {"status", status},
                                         {"description", description}});
}

void Daemon::SetForwardIfTimeout_(Arguments arguments)
{
    // A target needs a numeric timeout, while an empty target goes with whatever timeout is given.
    // The checks and the lookup precede both assignments, so a refused command leaves the line as
    // it was.
    Require(arguments[1].empty() || ParseNumber(arguments[2]));
    Line& line = Line_(arguments[0]);
    line.forwardIfTimeout = arguments[1];
    line.forwardTimeout = arguments[2];
}

void Daemon::Register_(Arguments arguments)
{
    wanAddress_ = arguments[0];
}

// The positions of the lines that would take the call, the preferred one first.
std::string Daemon::LinesFor_(Phone const& phone, std::string const& number) const
{
    std::string positions;
    for (Line const& line : lines_) {
        // The line must carry the phone's letter in its outgoing mask. An empty digit map accepts
        // whatever number is dialled.
        if (line.enabled && line.outMask.find(phone.maskLetter) != std::string::npos &&
            (line.digitMap.empty() || DialRule::Matches(line.digitMap, number))) {
            // For "line0" and "line3" the result is "03". The order is that of lines_, so the
            // lowest position is the preferred one.
            positions += line.account.back();
        }
    }
    return positions;
}

void Daemon::TryDial_(Arguments arguments)
{
    auto const phones = Phones_();
    // Text that is no number is looked up as phone 0, so it gets the error report below rather
    // than a Refusal, as long as no phone has that number.
    auto const phone = phones.find(ParseNumber(arguments[0]).value_or(0));
    if (phone == phones.end()) {
        feedback_.Error("medium", "try_dial", arguments[0], "no such phone");
        return;
    }
    std::string const positions = LinesFor_(phone->second, arguments[1]);
    // Positions "03" are reported as "line0", the preferred line alone; no position at all gives
    // an empty destination and a failure.
    feedback_.Status("try_dial",
                     {{"source", PhoneIdentifier_(phone->first)},
                      {"dialed", arguments[1]},
                      {"dest", positions.empty() ? "" : "line" + positions.substr(0, 1)},
                      {"status", positions.empty() ? "failure" : "success"}});
}

void Daemon::TryDialExt_(Arguments arguments)
{
    Feedback::Fields fields = {{"dialed", arguments[0]}};
    for (auto const& [number, phone] : Phones_()) {
        // Unlike the plain trial, this one gives each phone all its positions, "03" for instance,
        // or "-" for none.
        std::string const positions = LinesFor_(phone, arguments[0]);
        fields.emplace_back("name_hs" + std::to_string(number), phone.name);
        fields.emplace_back("dest_hs" + std::to_string(number),
                            positions.empty() ? "-" : positions);
    }
    for (Line const& line : lines_) {
        fields.emplace_back("name_" + line.account, line.name);
        fields.emplace_back("status_" + line.account, line.status);
    }
    feedback_.Status("try_dial_ext", fields);
}

void Daemon::SimLine_(Arguments arguments)
{
    ReportLine_(Line_("line" + arguments[0]), arguments[1], arguments[2], arguments[3]);
}
