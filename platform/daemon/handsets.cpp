/*
 * Keeps the registered handsets, handles their registration and removal, and pages phones of
 * either adapter kind. Changes to the set are made on a copy, which StoreHandsets_ writes to the
 * adapter's file and then puts in the place of handsets_; only after that is the change reported.
 * A registration must be opened by a start command before a handset can join, and joining closes
 * it again.
 */
#include "daemon/daemon.h"

#include <algorithm>

namespace {

using std::to_string;

// Limits both the numbers read from the file and those given out. Phones_ makes a mask letter of
// '0' plus the number, which works only up to 9.
constexpr uint32_t MOST_HANDSETS_ = 6;
constexpr std::chrono::seconds REGISTRATION_TIME_{120};

std::string Or_(std::string const& text, std::string const& fallback)
{
    return text.empty() ? fallback : text;
}

} // namespace

void Daemon::LoadHandsets_()
{
    for (Row const& row : ReadTable(adapter_.HandsetsPath())) {
        // A number that cannot be read becomes 0, which the range check then drops.
        uint32_t const number = ParseNumber(row[0]).value_or(0);
        if (row.size() == 4 && number >= 1 && number <= MOST_HANDSETS_) {
            handsets_[number] = {row[1], row[2], row[3]};
        }
    }
}

void Daemon::StoreHandsets_(Handsets handsets)
{
    Table table;
    for (auto const& [number, handset] : handsets) {
        table.push_back({to_string(number), handset.ipui, handset.ownName, handset.model});
    }
    // The file goes first: if writing throws, handsets_ still agrees with what is stored. Only the
    // adapter's own fields are written, not the pushed ones.
    ReplaceTable(adapter_.HandsetsPath(), table);
    handsets_ = std::move(handsets);
}

Daemon::Handsets::iterator Daemon::Handset_(std::string const& identifier)
{
    Require(identifier.starts_with("hs"));
    // "hs3" looks up number 3.
    auto const handset = handsets_.find(RequireNumber(identifier.substr(2)));
    Require(handset != handsets_.end());
    return handset;
}

std::map<uint32_t, Daemon::Phone> Daemon::Phones_() const
{
    std::map<uint32_t, Phone> phones;
    for (auto const& [number, handset] : handsets_) {
        phones[number] = {handset.Name(), static_cast<char>('0' + number)};
    }
    if (!adapter_.IsDect()) {
        for (uint32_t const index : {0U, 1U}) {
            std::string const port = "fxs.ports[" + to_string(index) + "].";
            if (config_.Text(port + "enabled") != "0") {
                // Ports count from 0 but phones from 1, so port 0 becomes phone 1 with the letter
                // 'A'. A port is left out only when its setting is exactly "0".
                phones[index + 1] = {config_.Text(port + "name"), static_cast<char>('A' + index)};
            }
        }
    }
    return phones;
}

std::string Daemon::PhoneIdentifier_(uint32_t number) const
{
    return (adapter_.IsDect() ? "hs" : "") + to_string(number);
}

void Daemon::ReportHandset_(uint32_t number, Handset const& handset,
                            std::string const& change) const
{
    feedback_.Status("hs", {{"change", change},
                            {"id", to_string(number)},
                            {"ipui", handset.ipui},
                            {"status", "registered"},
                            {"name", handset.Name()},
                            {"model", handset.model}});
}

void Daemon::EndRegistration_(std::string const& reason)
{
    // Also reached when no registration is open; "stopped" is reported all the same.
    registrationEnd_.reset();
    feedback_.Event("dect_registration", {{"status", "stopped"}, {"reason", reason}});
}

void Daemon::Registration_(Arguments arguments)
{
    Require(arguments[0] == "start" || arguments[0] == "stop");
    if (arguments[0] == "stop") {
        EndRegistration_("command");
    } else if (!adapter_.IsDect()) {
        EndRegistration_("failure");
    } else {
        // A second start while one is open simply begins the 120 seconds anew.
        registrationEnd_ = Clock::now() + REGISTRATION_TIME_;
        feedback_.Event("dect_registration", {{"status", "started"}});
    }
}

void Daemon::DeleteHandset_(Arguments arguments)
{
    // Copies the entry, because the report below needs it after StoreHandsets_ has replaced the
    // map.
    auto const [number, handset] = *Handset_(arguments[0]);
    Handsets rest = handsets_;
    rest.erase(number);
    StoreHandsets_(std::move(rest));
    ReportHandset_(number, handset, "deleted");
}

void Daemon::Poll_(Arguments)
{
    // Not as "new": the module takes that for the end of a registration.
    for (auto const& [number, handset] : handsets_) {
        ReportHandset_(number, handset, "status");
    }
}

void Daemon::Paging_(Arguments arguments)
{
    std::string const& target = arguments[0];
    if (target == "stop") {
        paging_.clear();
        feedback_.Event("paging", {{"status", "stopped"}});
        return;
    }

    bool const all = target == "*" || target == "0";
    // Compares whole identifiers, so with handset 2 present "hs2" is accepted on a DECT adapter,
    // and a bare "2" is not.
    Require(all || std::ranges::any_of(Phones_(), [&](auto const& phone) {
                return PhoneIdentifier_(phone.first) == target;
            }));
    paging_ = all ? "*" : target;
    feedback_.Event("paging", {{"status", "started"}, {"dest", all ? "" : target}});
}

void Daemon::SimRegister_(Arguments arguments)
{
    Require(registrationEnd_.has_value());

    // A handset that registers again keeps its number.
    auto const known = std::ranges::find(handsets_, arguments[0],
                                         [](auto const& entry) { return entry.second.ipui; });
    uint32_t number = known != handsets_.end() ? known->first : 1;
    // Finds the lowest free number: with 1 and 3 taken it stops at 2, with 1 to 6 taken at 7,
    // which fails below. A known handset skips the search, so it can register again even when all
    // numbers are taken.
    while (known == handsets_.end() && handsets_.contains(number)) {
        ++number;
    }
    if (number > MOST_HANDSETS_) {
        EndRegistration_("failure");
        return;
    }

    Handsets handsets = handsets_;
    // In the copy a known handset keeps its pushed fields, such as its name, while the three below
    // are overwritten, by fallbacks where an argument is empty.
    Handset& handset = handsets[number];
    handset.ipui = Or_(arguments[0], "028A5C000" + to_string(number));
    handset.ownName = Or_(arguments[1], "Handset " + to_string(number));
    handset.model = Or_(arguments[2], "simulated");
    StoreHandsets_(std::move(handsets));

    // In this order, or the module no longer knows that its button started the registration.
    ReportHandset_(number, handsets_[number], "new");
    EndRegistration_("success");
}
