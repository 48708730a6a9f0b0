#include "daemon/daemon.h"

#include <algorithm>
#include <system_error>

namespace {

// The last argument of some commands is a user's text, which comes as it is, without quotes.
enum class Last_ { WORD, REST };

// Words are separated by blanks; double quotes group, and nothing is escaped inside them.
Row Parse_(std::string_view text, size_t least, size_t most, Last_ last)
{
    Row arguments;
    while (!text.empty()) {
        Require(text.starts_with(' '));
        text.remove_prefix(1);
        if (last == Last_::REST && arguments.size() + 1 == most) {
            arguments.emplace_back(std::exchange(text, {}));
        } else if (text.starts_with('"')) {
            size_t const end = text.find('"', 1);
            Require(end != text.npos);
            arguments.emplace_back(text.substr(1, end - 1));
            text.remove_prefix(end + 1);
        } else if (std::string_view const word = text.substr(0, text.find(' ')); !word.empty()) {
            arguments.emplace_back(word);
            text.remove_prefix(word.size());
        }
    }
    Require(arguments.size() >= least && arguments.size() <= most);
    arguments.resize(most);
    return arguments;
}

} // namespace

void Daemon::Execute_(std::string const& text, bool whole)
{
    try {
        Require(whole);
        Dispatch_(text);
    } catch (Refusal const&) {
        ++refused_;
        // The report may end up in a log, where a PIN must not.
        feedback_.Error("high", "input", text.starts_with("set_pin") ? "set_pin" : text,
                        "command refused");

        // If it was a query, its client should not have to wait for a time-out.
        if (Row const words = Split(text, ' '); words.size() > 1) {
            clients_.erase(words[1]);
        }
    } catch (std::system_error const& error) {
        feedback_.Error("medium", "io", std::to_string(error.code().value()), error.what());
    }
}

void Daemon::Dispatch_(std::string_view text)
{
    struct Command {
        std::string_view name;
        size_t least; // arguments
        size_t most;
        void (Daemon::*run)(Arguments);
        Last_ last = Last_::WORD;
    };
    static constexpr Command COMMANDS[] = {
        {"exit", 0, 1, &Daemon::Exit_},
        {"status", 1, 2, &Daemon::Status_},

        {"register", 0, 1, &Daemon::Register_},
        {"set_in_mask", 1, 2, &Daemon::SetLine_<&Line::inMask>},
        {"set_out_mask", 1, 2, &Daemon::SetLine_<&Line::outMask>},
        {"set_digit_map", 2, 2, &Daemon::SetRule_<&Line::digitMap>},
        {"set_substitute", 2, 2, &Daemon::SetRule_<&Line::substitute>},
        {"set_dnd", 2, 2, &Daemon::SetLine_<&Line::dnd>},
        {"set_fwd_uncond", 1, 2, &Daemon::SetLine_<&Line::forward>, Last_::REST},
        {"set_fwd_busy", 1, 2, &Daemon::SetLine_<&Line::forwardIfBusy>, Last_::REST},
        {"set_fwd_timeout", 1, 3, &Daemon::SetForwardIfTimeout_},
        {"try_dial", 2, 2, &Daemon::TryDial_, Last_::REST},
        {"try_dial_ext", 1, 1, &Daemon::TryDialExt_, Last_::REST},

        {"set_pin", 1, 1, &Daemon::Ignore_}, // simulated handsets are not asked for it
        {"set_hs_name", 2, 2, &Daemon::SetHandset_<&Handset::name>},
        {"set_hs_cadence", 2, 2, &Daemon::SetHandset_<&Handset::cadence>},
        {"set_hs_interceptable", 2, 2, &Daemon::SetHandset_<&Handset::interceptable>},
        {"set_hs_pickupable", 2, 2, &Daemon::SetHandset_<&Handset::pickupable>},
        {"hs_registration", 1, 1, &Daemon::Registration_},
        {"hs_delete", 1, 1, &Daemon::DeleteHandset_},
        {"poll", 0, 0, &Daemon::Poll_},
        {"paging", 1, 2, &Daemon::Paging_},

        {"set_files_path", 0, 1, &Daemon::SetFilesPath_},
        {"get_active_calls", 1, 1, &Daemon::GetActiveCalls_},
        {"get_history2", 3, 3, &Daemon::GetHistory_},
        {"get_filtered_history_lite2", 5, 6, &Daemon::GetFilteredHistory_},
        {"delete_call", 1, 1, &Daemon::DeleteCall_},
        {"clear_calls", 0, 0, &Daemon::ClearCalls_},
        {"dump_history", 0, 0, &Daemon::DumpHistory_},
        {"copy_history_csv", 1, 1, &Daemon::ExportHistory_},
        {"get_contacts", 3, 3, &Daemon::GetContacts_},
        {"get_sorted_contacts", 4, 4, &Daemon::GetSortedContacts_},
        {"read_contacts", 2, 2, &Daemon::ReadContacts_},
        {"clear_contacts", 0, 0, &Daemon::ClearContacts_},

        {"sim register", 0, 3, &Daemon::SimRegister_},
        {"sim active", 2, 2, &Daemon::SimActive_},
        {"sim call", 2, 4, &Daemon::SimCall_},
        {"sim action", 1, 1, &Daemon::SimAction_},
        {"sim history", 1, 1, &Daemon::SimHistory_},
        {"sim line", 3, 4, &Daemon::SimLine_, Last_::REST},
        {"sim crash", 0, 0, &Daemon::SimCrash_},
        {"sim fatal", 1, 2, &Daemon::SimFatal_},
        {"sim firmware", 1, 1, &Daemon::SimFirmware_},
        {"sim flash", 1, 1, &Daemon::SimFlash_},
    };

    // Files and replies are made of lines and TABs.
    Require(std::ranges::none_of(text, [](unsigned char c) { return c < ' '; }));

    std::string_view const name = text.substr(0, text.find(' ', text.starts_with("sim ") ? 4 : 0));
    Command const* const command = std::ranges::find(COMMANDS, name, &Command::name);
    Require(command != std::end(COMMANDS));
    (this->*command->run)(
        Parse_(text.substr(name.size()), command->least, command->most, command->last));
}
