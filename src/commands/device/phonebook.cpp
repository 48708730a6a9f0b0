#include "commands/commands.h"
#include "commands/manager_families.h"

namespace Orlo::Command {
namespace {

constexpr CString PHONEBOOK_ = "orlo phonebook";

constexpr CString ARG_FILE_PATH_ = "filename";
constexpr CString ARG_LENGTH_ = "length";
constexpr CString ARG_MODE_ = "mode";

struct OrloPhonebook : Group {
    OrloPhonebook()
        : Group("orlo", {.name = "phonebook", .sortKey = 9, .help = "configure phonebook"})
    {}
};

struct OrloPhonebookLength : ManagerNumber {
    explicit OrloPhonebookLength(Manager& manager)
        : ManagerNumber(manager, PHONEBOOK_,
                        {.name = "length", .sortKey = 1, .help = "set phonebook length"},
                        &Manager::SetPhonebookLength, &Manager::RstPhonebookLength,
                        &Manager::GetPhonebookLength)
    {}
};

struct OrloPhonebookHandsetEdit : ManagerFlag {
    explicit OrloPhonebookHandsetEdit(Manager& manager)
        : ManagerFlag(manager, PHONEBOOK_,
                      {.name = "handset-edit",
                       .sortKey = 2,
                       .help = "allow DECT handsets to edit phonebook"},
                      &Manager::SetPhonebookHandsetEdit, &Manager::GetPhonebookHandsetEdit)
    {}
};

struct OrloPhonebookLastNameFirst : ManagerFlag {
    explicit OrloPhonebookLastNameFirst(Manager& manager)
        : ManagerFlag(manager, PHONEBOOK_,
                      {.name = "last-name-first", .sortKey = 3, .help = "show last name first"},
                      &Manager::SetPhonebookLastNameFirst, &Manager::GetPhonebookLastNameFirst)
    {}
};

struct OrloPhonebookMatchLength : ManagerNumber {
    explicit OrloPhonebookMatchLength(Manager& manager)
        : ManagerNumber(manager, PHONEBOOK_,
                        {.name = "match-length",
                         .sortKey = 4,
                         .argument = ARG_LENGTH_,
                         .help = "minimum number of digits for caller ID matching"},
                        &Manager::SetPhonebookMatchLength, &Manager::RstPhonebookMatchLength,
                        &Manager::GetPhonebookMatchLength)
    {}
};

struct OrloPhonebookDelete : On<Action> {
    explicit OrloPhonebookDelete(Manager& manager)
        : On(manager, PHONEBOOK_,
             {.name = "delete", .sortKey = 7, .help = "delete all phonebook contacts"})
    {}

    ReturnT Run(Request const& /*request*/) const override { return object_.ClearContacts(); }
};

struct OrloPhonebookImport : On<Action, CallHistory> {
    explicit OrloPhonebookImport(CallHistory& history)
        : On(history, PHONEBOOK_,
             {.name = "import", .sortKey = 6, .help = "import phonebook from vCard file"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_FILE_PATH_, "{path to vCard file}");
        AddChoice(root, ARG_MODE_, CallHistory::CONTACTS_READ_MODES, "{contacts read mode}");
    }

    ReturnT Run(Request const& request) const override
    {
        return object_.ImportPhonebook(request.Get(ARG_FILE_PATH_), request.Get(ARG_MODE_));
    }
};

} // namespace

bool RegisterPhonebook(Module& module, Manager& manager, CallHistory& history)
{
    return Register<OrloPhonebook>(module) &&
           Register<OrloPhonebookLength, OrloPhonebookHandsetEdit, OrloPhonebookLastNameFirst,
                    OrloPhonebookMatchLength, OrloPhonebookDelete>(module, manager) &&
           Register<OrloPhonebookImport>(module, history);
}

} // namespace Orlo::Command
