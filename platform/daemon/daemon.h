/*
 * Holds the state that the command handlers share: lines, handsets, calls and contacts. A handler
 * typically takes a command's arguments as a row of strings, works directly on the members and
 * tells the outside about changes through the feedback object. The setters for lines and handsets
 * are templates over a string member, so that one body serves many fields. They change memory
 * only; a handset's own data reaches the adapter's file through StoreHandsets_.
 */
#pragma once

#include "daemon/adapter.h"
#include "daemon/config.h"
#include "daemon/dial_rule.h"
#include "daemon/history.h"
#include "daemon/phonebook.h"

#include <chrono>
#include <map>

// The normal run: serves one adapter until it is told to end or cannot go on.
class Daemon {
public:
    static int Run(Config const& config, Feedback const& feedback); // the exit status

private:
    using Clock = std::chrono::steady_clock;

    // A command's arguments. Those that were left out are there, and empty.
    using Arguments = Row const&;

    // Apart from `enabled`, the fields are text, so a command's argument can be stored as it came.
    // The setter templates take a pointer to a string member, which keeps `enabled` out of their
    // reach.
    struct Line {
        std::string account; // "line" and its position
        std::string id;
        bool enabled = false;
        std::string name;
        std::string digitMap;
        std::string substitute;
        std::string dnd;
        std::string forward;
        std::string forwardIfBusy;
        std::string forwardIfTimeout;
        std::string forwardTimeout;
        std::string inMask;
        std::string outMask;
        std::string status = "unregistered";
    };

    // The first three fields live in the adapter; the module pushes the rest after each start.
    struct Handset {
        // The order of these three matters: LoadHandsets_ fills them by position, and the fields
        // behind them then take their defaults.
        std::string ipui;
        std::string ownName;
        std::string model;
        // Hides ownName without changing it; setting this to empty brings ownName back.
        std::string name;
        std::string cadence = "0";
        std::string interceptable = "1";
        std::string pickupable = "1";

        // The reference points into this handset, so it must not be kept beyond the handset's life
        // or a change of its names.
        std::string const& Name() const { return name.empty() ? ownName : name; }
    };

    using Handsets = std::map<uint32_t, Handset>; // by number, from 1

    struct Phone {
        std::string name;
        // A digit for a handset, a letter for an FXS port: handset 3 has '3', the port with index
        // 1 has 'B'.
        char maskLetter;
    };

    Daemon(Config const& config, Feedback const& feedback, Adapter& adapter);

    // daemon.cpp
    bool StartUp_();
    void ReportVersion_() const;
    void Serve_();
    void AcceptClient_();
    void ReceiveCommand_();
    void Answer_(std::string const& token, Table const& records);
    void Exit_(Arguments arguments);
    void SimCrash_(Arguments);
    void SimFatal_(Arguments arguments);
    void SimFirmware_(Arguments arguments);
    void SimFlash_(Arguments arguments);

    // commands.cpp
    void Execute_(std::string const& text, bool whole);
    void Dispatch_(std::string_view text);
    void Ignore_(Arguments) {}

    // lines.cpp
    void LoadLines_();
    Line& Line_(std::string const& account);
    void ReportLine_(Line& line, std::string const& code, std::string const& status,
                     std::string const& description);
    // The field is fixed at compile time, so each one gets a handler with the usual signature. A
    // value that was left out is empty and so clears the field.
    template <std::string Line::*FIELD>
    void SetLine_(Arguments arguments)
    {
        Line_(arguments[0]).*FIELD = arguments[1];
    }
    template <std::string Line::*FIELD>
    void SetRule_(Arguments arguments)
    {
        // Checked before the assignment, so a refused rule leaves the old one in place. An empty
        // rule passes and clears the field.
        Require(DialRule::IsValid(arguments[1]));
        SetLine_<FIELD>(arguments);
    }
    void SetForwardIfTimeout_(Arguments arguments);
    void Register_(Arguments arguments);
    std::string LinesFor_(Phone const& phone, std::string const& number) const;
    void TryDial_(Arguments arguments);
    void TryDialExt_(Arguments arguments);
    void SimLine_(Arguments arguments);

    // handsets.cpp
    void LoadHandsets_();
    void StoreHandsets_(Handsets handsets);
    // Refuses an identifier without "hs" or with an unknown number, so callers may dereference the
    // result untested. The iterator must not be used after StoreHandsets_, which replaces the map.
    Handsets::iterator Handset_(std::string const& identifier);
    std::map<uint32_t, Phone> Phones_() const; // the handsets, or the FXS ports
    std::string PhoneIdentifier_(uint32_t number) const;
    void ReportHandset_(uint32_t number, Handset const& handset, std::string const& change) const;
    void EndRegistration_(std::string const& reason);
    template <std::string Handset::*FIELD>
    void SetHandset_(Arguments arguments)
    {
        Handset_(arguments[0])->second.*FIELD = arguments[1];
    }
    void Registration_(Arguments arguments);
    void DeleteHandset_(Arguments arguments);
    void Poll_(Arguments);
    void Paging_(Arguments arguments);
    void SimRegister_(Arguments arguments);

    // records.cpp
    void OpenFiles_(std::string const& directory);
    void ReportHistoryChange_() const;
    Call NewCall_(std::string const& type, std::string const& number) const;
    void SetFilesPath_(Arguments arguments);
    void GetActiveCalls_(Arguments arguments);
    void GetHistory_(Arguments arguments);
    void GetFilteredHistory_(Arguments arguments);
    void DeleteCall_(Arguments arguments);
    void ClearCalls_(Arguments);
    void DumpHistory_(Arguments);
    void ExportHistory_(Arguments arguments);
    void GetContacts_(Arguments arguments);
    void GetSortedContacts_(Arguments arguments);
    void ReadContacts_(Arguments arguments);
    void ClearContacts_(Arguments);
    void SimActive_(Arguments arguments);
    void SimCall_(Arguments arguments);
    void SimAction_(Arguments arguments);
    void SimHistory_(Arguments arguments);

    // status.cpp
    std::string Describe_(bool full) const;
    void Status_(Arguments arguments);

    // These three are references, so what they refer to must outlive the daemon.
    Config const& config_;
    Feedback const& feedback_;
    Adapter& adapter_;
    Descriptor commands_;
    Descriptor server_;
    // An entry owns its descriptor, so erasing the entry also closes the descriptor.
    std::map<std::string, Descriptor> clients_; // by token, until their query is answered
    uint32_t lastToken_ = 0;
    uint32_t refused_ = 0;
    std::optional<int> exitStatus_;

    std::vector<Line> lines_;
    std::string wanAddress_;
    Handsets handsets_;
    std::optional<Clock::time_point> registrationEnd_; // set while handsets may register
    // Empty when nothing is paged, "*" for all phones, otherwise one phone's identifier, such as
    // "hs2" or, on an FXS adapter, "2".
    std::string paging_;

    std::string directory_;
    History history_;
    Phonebook phonebook_;
    std::vector<Call> activeCalls_;
};
