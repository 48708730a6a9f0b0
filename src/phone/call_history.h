#pragma once

#include "core/parameters.h"
#include "core/rpc.h"
#include "host/event/feedback.h"
#include "host/task/timer.h"
#include "host/values/integer.h"

#include <optional>

namespace Orlo {

// The front end of the call history and the phonebook, both of which the daemon keeps. None of its
// commands is held for later: while the daemon is not ready they are refused.
class CallHistory : public Core::Module::Component, public FeedbackListener {
public:
    static constexpr CString IDENT = "Orlo::CallHistory";

    static constexpr CString ZYK_ANY = "*";
    static constexpr CString TYPE[] = {"in", "out", "missed", ZYK_ANY};
    static constexpr CString CONTACTS_READ_MODES[] = {"replace", "overwrite", "extend",
                                                      "duplicate"};
    static StringTable SortFields();
    // What the daemon keeps in the directory, the journal first.
    static constexpr CString FILES[] = {"orlo.history_calls", "orlo.active_calls",
                                        "orlo.phonebook"};

    static constexpr ReturnT HANDSET_EDIT_UNCHANGED{0x09E6001B};
    static constexpr ReturnT DIRECTORY_IN_USE{0x09E6002F}; // unchanged, or pushed to the daemon
    static constexpr ReturnT LENGTH_UNCHANGED{0x09E6003A};
    static constexpr ReturnT LENGTH_ALREADY_DEFAULT{0x09E6003B};

    explicit CallHistory(Rpc const& rpc);
    ~CallHistory() override;

    bool Initialized() const { return initialized_; }
    CString Ident() const override { return IDENT; }
    unsigned OnFeedback(Feedback const& feedback) override;

    bool IsReady() const;
    void SetReady(bool ready);
    // Whatever the daemon that ended reported has been delivered before this: what it still owes
    // will never come.
    void DaemonEnded();
    void SetDebug(bool debug);

    // Settings.
    ReturnT SetLength(CString const& text); // the default for an empty text
    ReturnT RstLength();
    ReturnT GetLength(uint32_t& length, ParamFilterT filter) const;
    ReturnT SetHandsetEdit(bool allowed);
    ReturnT GetHandsetEdit(bool& allowed) const;
    ReturnT SetDirectory(CString const& directory); // empty for the daemon's default
    ReturnT SetFilter(CString const& from, CString const& to, CString const& type,
                      CString const& text);
    ReturnT RstFilter();
    ReturnT GetFilter(String& from, String& to, String& type, String& text) const;
    ReturnT WriteConfig(Io::OStream& out) const;

    // Commands.
    ReturnT Clear();
    ReturnT DelCall(CString const& index);
    ReturnT DumpToFile();
    ReturnT ImportPhonebook(CString const& vcardPath, CString const& mode) const;

    // Waits up to 15 s for the daemon to write the file. A daemon that is not ready has nothing to
    // export, and the file stays as it is. When the wait ends before the daemon's report, the
    // caller deletes the file as it would anyway, and whatever the daemon writes there afterwards
    // is deleted here: when the daemon reports it, at the next check of the journal, when the
    // daemon is about to go and when it has ended, or when this object goes.
    ReturnT ExportToCsv(CString const& path);

    // Queries. An empty offset means the first record, an empty count all of them.
    ReturnT AttachTo(Xml::Node const& node, CString const& offset, CString const& count) const;
    ReturnT AttachContactsTo(Xml::Node const& node, CString const& sortField, CString const& offset,
                             CString const& count) const;
    ReturnT AttachStatusTo(Xml::Node const& node) const;

private:
    static constexpr uint32_t LENGTH_DEFAULT_ = 500;

    struct Filter_ {
        HexString start; // both empty for an open end
        HexString end;
        String from; // the rest as it was entered
        String to;
        String type;
        String text;
    };

    // One per command sent, in the order sent, which is the order of the daemon's reports. Its
    // waiters share it; the last one to leave removes it, unless the daemon still owes its report.
    // Then it stays, without waiters, for what the daemon writes late to be deleted.
    struct Export_ {
        enum class StateT { PENDING, WRITTEN, STOPPED, FAILED };

        String path;
        StateT state = StateT::PENDING;
        unsigned waiters = 0;
        bool owed = true; // the daemon that was sent it has not reported on it yet
    };

    ReturnT PushDirectory_();
    [[nodiscard]] bool GetJournalPath_(String& path) const;
    void OnExportReport_(CString const& path, Export_::StateT state);
    void DeleteLateExports_(bool forget);
    void DeleteLateFile_(CString const& path) const;
    unsigned OnHistoryEvent_(Feedback const& feedback);
    void OnTimer_();

    Condition mutex_{128}; // guards the fields below
    bool initialized_ = false;
    bool ready_ = false;
    bool debug_ = false;
    bool handsetEdit_ = false;
    uint32_t length_ = LENGTH_DEFAULT_;
    uint32_t revision_ = 0; // counts the changes that the daemon reported
    String directory_;
    bool directoryPushFailed_ = false;
    std::optional<Filter_> filter_;
    AutoPVector<Export_> exports_;

    Rpc const& rpc_;
    Timer<CallHistory> timer_;
};

} // namespace Orlo
