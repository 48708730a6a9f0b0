/*
 * Adds the console's own commands to the router, as one module that NewHostCommands creates. Most
 * of them are rows of ACTIONS_: HostAction wraps a row, lets its first function declare the
 * arguments, and runs its second one with a Call that bundles router, services, request and
 * response. Simulated happenings become events, which are flushed before the command ends, so the
 * next command finds their effects. Schedules are a Setting instead, because they belong to the
 * saved configuration.
 */
#include "console/commands.h"

#include "console/router.h"
#include "host/command/configuration.h"
#include "host/command/session.h"
#include "host/io/file.h"
#include "host/values/integer.h"

#include <arpa/inet.h>

namespace {

using namespace Command;
using Argument::Behaviour;
using Argument::Root;

constexpr uint32_t NO_MEMORY_ = 0xCFFE0110;

// Made anew for each command and made up of references, so it must not be kept beyond the run of
// the action.
struct Call {
    CString operator[](CString const& argument) const { return request.Get(argument); }

    template <class Number>
    bool GetNumber(CString const& argument, Number& number) const
    {
        // A failure is reported here, so callers just stop and add no message of their own.
        bool const fits = Integer::Parse(request.Get(argument), number);
        if (!fits) {
            StatusLog(IDENT, Level::ERROR, "%1 is out of range", request.Get(argument));
        }
        return fits;
    }

    Router& router;
    Router::Services& services;
    Request const& request;
    Response& response;
};

// Arguments

void OneOf_(Root& root, CString const& name, std::initializer_list<CString> words,
            Behaviour behaviour = Behaviour::CLOSED)
{
    root << Argument::List(name, Command::Util::ConstListMaker({words.begin(), words.size()}),
                           behaviour);
}

void ScheduleName_(Root& root)
{
    using Core::Schedule::Manager;
    Command::Util::StringListMaker const names(*Manager::Gptr(), &Manager::GetScheduleNames);
    // Open, because `schedule` has to accept a name that is not defined yet; the known ones are
    // offered.
    root << Argument::List("name", names, Behaviour::OPEN);
}

void ButtonName_(Root& root)
{
    using Core::Peripheral::Manager;
    Command::Util::StringListMaker const names(*Manager::Gptr(), &Manager::GetButtonNames);
    // Closed, so a name that is not in the list does not get as far as SimButton_, which relies on
    // that.
    root << Argument::List("name", names, Behaviour::CLOSED);
}

void UsbModel_(Root& root)
{
    Command::Util::ConstListMaker const models(UsbBus::Models());
    (root << Argument::List("model", models, Behaviour::CLOSED))[Argument::Keyword("boot")];
}

// Actions

void ShowRunningConfig_(Call const& call)
{
    // If composing fails, nothing is printed, not even the part that was done.
    if (String text; ComposeConfiguration(call.request, text)) {
        call.response.Text() << text;
    }
}

void ShowLog_(Call const& call)
{
    Io::File file(Router::LOG);
    char block[4096];
    // Read gives 0 at the end and on an error alike, which is why Good is asked after the loop.
    // The block has no terminating zero, so its size goes along.
    while (size_t const size = file.Read(block, sizeof block)) {
        call.response.Text() << CString(block, size);
    }
    if (!file.Good()) {
        StatusLog(IDENT, Level::ERROR, "unable to read %1: %2", Router::LOG, file.ErrorString());
    }
}

void List_(Call const& call)
{
    Core::FileSystem::List list;
    if (!call.services.repository->GetList(call["directory"], list).Failed()) {
        for (Core::FileSystem::ListItem const& item : list) {
            call.response.Text() << item.name << " " << item.size << Io::Endl;
        }
    }
}

void Sleep_(Call const& call)
{
    uint32_t milliseconds = 0;
    // A number that does not parse ends the command before the sleep, with the message from
    // GetNumber.
    if (call.GetNumber("ms", milliseconds) && !Time::Sleep(Time::Span(milliseconds))) {
        StatusLog(IDENT, Level::ERROR, "interrupted");
    }
}

bool IsAddress_(CString const& text)
{
    // inet_pton needs a terminated text, and a CString comes with a length. The array starts as
    // zeros and at most 45 of its 46 bytes are filled, so a zero remains at the end.
    char terminated[INET6_ADDRSTRLEN] = {};
    in6_addr address{};
    // A text of more than 45 characters is copied in part, so the count differs from its length
    // and it is refused instead of being judged by its beginning. The IPv6 structure has room for
    // the 4 bytes of an IPv4 address too.
    return !text.HasControl() &&
           text.View().copy(terminated, sizeof terminated - 1) == text.Length() &&
           (inet_pton(AF_INET, terminated, &address) == 1 ||
            inet_pton(AF_INET6, terminated, &address) == 1);
}

// Fit to be the name of an interface or of a directory.
bool CheckName_(CString const& name)
{
    // The first character has to be a letter or a digit, which rules out "..", ".hidden" and "-x".
    // A slash is not accepted anywhere, so a label stays one level below /media.
    bool good = !name.Empty() && IsAlphanumeric(name[0]);
    for (char const c : name) {
        good = good && (IsAlphanumeric(c) || c == '-' || c == '_' || c == '.');
    }
    if (!good) {
        StatusLog(IDENT, Level::ERROR, "\"%1\" is not a name of letters, digits and -_.", name);
    }
    return good;
}

void SimWan_(Call const& call)
{
    // The word `down` disconnects only when it stands alone. With an address it is taken for the
    // name of an interface, like other words.
    if (call["interface"] == "down" && !call.request.Has("address")) {
        call.router.SetWan({}, {});
    } else if (!call.request.Has("address")) {
        StatusLog(IDENT, Level::ERROR, "missing argument \"address\"");
    } else if (!IsAddress_(call["address"])) {
        StatusLog(IDENT, Level::ERROR, "\"%1\" is not an IP address", call["address"]);
    } else if (CheckName_(call["interface"])) {
        call.router.SetWan(call["interface"], call["address"]);
    }
}

void SimInternet_(Call const& call)
{
    auto event = New<Event::Internet>();
    if (event != nullptr) {
        event->access = call["state"] == "up";
        // The cloud is switched before the event is raised, so whoever reacts to the event and
        // calls the cloud finds the new state.
        call.services.cloud->SetOnline(event->access);
    }
    // Stands outside the condition, as RaiseEvent also reports an event that could not be
    // allocated.
    RaiseEvent(std::move(event));
}

void SimKey_(Call const& call)
{
    auto event = New<Event::DbKey>();
    bool const filled = event != nullptr && event->name.Assign(call["name"]);
    // There are three ways through. If memory ran out, the number is not read and RaiseEvent
    // reports the lack. If the number is bad, GetNumber has reported it and nothing is raised.
    // Otherwise the event goes out.
    if (!filled || call.GetNumber("value", event->value)) {
        RaiseEvent(std::move(event), filled);
    }
}

void SimButton_(Call const& call)
{
    if (!call.services.peripherals->Press(call["name"])) {
        StatusLog(IDENT, NO_MEMORY_).Ignore(); // the name is known: it came from the list
    }
}

void SimStorage_(Call const& call)
{
    // The label becomes part of a path below, so it is checked before anything is composed.
    if (!CheckName_(call["label"])) {
        return;
    }
    String name;
    String directory;
    // The label "stick" gives the name "stick:" and the directory "/media/stick".
    if (!name.Concat(call["label"], ":") || !directory.Concat("/media/", call["label"])) {
        StatusLog(IDENT, NO_MEMORY_).Ignore();
    } else if (call["action"] == "mount") {
        call.services.repository->Mount(name, directory, true).Ignore();
    } else {
        call.services.repository->Unmount(name).Ignore();
    }
}

void SimNotify_(Call const& call)
{
    auto event = New<Event::QoviNotify>();
    bool const filled = event != nullptr && event->id.Assign(call["id"]);
    bool const parsed = filled && event->document.Parse(call["xml"]);
    // Tells a wrong text from a lack of memory. A document that is valid but did not parse gets
    // its own message; in the other failures `parsed` is false, and RaiseEvent reports the memory.
    if (filled && !parsed && event->document.Valid()) {
        StatusLog(IDENT, Level::ERROR, "the notification is not an XML document");
    } else {
        RaiseEvent(std::move(event), parsed);
    }
}

void SimUser_(Call const& call)
{
    // Changes the session and not just this command, so it holds for what follows. The role
    // `admin` matches neither comparison and clears both restrictions.
    Session::Of(call.response)
        .SetContext({.manager = call["role"] == "manager", .readOnly = call["role"] == "readonly"});
}

// One command of the table. A row without `arguments` takes none; `run` may be null just for a
// GROUP, since HostAction::Execute calls it without a check.
struct Row {
    CString parent;
    CString name;
    CString help;
    FlagsT flags = 0;
    void (*arguments)(Root&) = nullptr;
    void (*run)(Call const&) = nullptr;
};

// clang-format off
constexpr Row ACTIONS_[] = {
    {"", "show", "show the state of the system", GROUP | UNRESTRICTED},
    {"show", "running-config", "show the configuration", 0, nullptr, ShowRunningConfig_},
    {"show", "log", "show the log", 0, nullptr, ShowLog_},
    {"show", "dashboard", "show the dashboard's keys", 0, nullptr,
     [](Call const& call) { call.services.dashboard->Print(call.response.Text()); }},
    {"", "save", "save the configuration", 0, nullptr,
     [](Call const& call) { call.router.Save(); }},

    {"", "ls", "list the files of a directory", 0,
     [](Root& root) { root << Argument::Filename("directory"); }, List_},
    {"", "copy", "copy a file", 0,
     [](Root& root) { root << Argument::Filename("from") << Argument::Filename("to"); },
     [](Call const& call) { call.services.repository->Copy(call["from"], call["to"]).Ignore(); }},
    {"", "erase", "erase a file", 0,
     [](Root& root) { root << Argument::Filename("file"); },
     [](Call const& call) { call.services.repository->Erase(call["file"]).Ignore(); }},

    {"", "exit", "leave the current mode", UNRESTRICTED, nullptr,
     [](Call const& call) { Session::Of(call.response).LeaveMode(); }},
    {"", "sleep", "wait for some milliseconds", UNRESTRICTED,
     [](Root& root) { root << Argument::Int("ms"); }, Sleep_},
    {"", "echo", "print a text", UNRESTRICTED,
     [](Root& root) { root << Argument::String("text"); },
     [](Call const& call) { call.response.Text() << call["text"] << Io::Endl; }},

    {"", "sim", "simulate what happens around the router", GROUP | UNRESTRICTED},
    {"sim", "usb", "plug or unplug an adapter", GROUP},
    {"sim usb", "add", "plug an adapter", 0, UsbModel_,
     [](Call const& call) {
         // `boot` is an optional keyword without a value, so its presence is what counts.
         call.router.GetUsbBus().Add(call["model"], call.request.Has("boot")).Ignore();
     }},
    {"sim usb", "remove", "unplug the adapter", 0, nullptr,
     [](Call const& call) { call.router.GetUsbBus().Remove().Ignore(); }},
    {"sim", "schedule", "start or stop a schedule", 0,
     [](Root& root) { ScheduleName_(root); OneOf_(root, "action", {"start", "stop"}); },
     [](Call const& call) {
         call.services.schedules->Switch(call["name"], call["action"] == "start").Ignore();
     }},
    {"sim", "wan", "connect or disconnect the WAN", 0,
     [](Root& root) {
         // Open, so `down` is offered but the name of an interface is accepted as well; SimWan_
         // checks that name.
         OneOf_(root, "interface", {"down"}, Behaviour::OPEN);
         // The brackets make the argument optional, unlike <<, because `sim wan down` has no
         // address. SimWan_ asks for it in the other cases.
         root[Argument::String("address")];
     }, SimWan_},
    {"sim", "internet", "gain or lose access to the Internet", 0,
     [](Root& root) { OneOf_(root, "state", {"up", "down"}); }, SimInternet_},
    {"sim", "key", "change a key of the router's database", 0,
     [](Root& root) { root << Argument::String("name") << Argument::Int("value"); }, SimKey_},
    {"sim", "button", "press a button", 0, ButtonName_, SimButton_},
    {"sim", "storage", "mount or unmount a removable storage", 0,
     [](Root& root) {
         OneOf_(root, "action", {"mount", "unmount"});
         root << Argument::String("label");
     }, SimStorage_},
    {"sim", "notify", "send a notification from the cloud", 0,
     [](Root& root) { root << Argument::String("id") << Argument::String("xml"); }, SimNotify_},
    {"sim", "user", "give the following commands as another user", 0,
     [](Root& root) { OneOf_(root, "role", {"admin", "manager", "readonly"}); }, SimUser_},
};
// clang-format on

class HostAction final : public Action {
public:
    // Keeps references to both. The rows are those of the constant ACTIONS_, which outlives the
    // actions.
    HostAction(Router& router, Row const& row)
        : Action(row.parent, row.name, 0, row.help, row.flags), router_(router), row_(row)
    {}

    void GetArgumentParser(Request const&, Root& root) const override
    {
        if (row_.arguments != nullptr) {
            row_.arguments(root);
        }
    }

    void Execute(Request const& request, Response& response) const override
    {
        row_.run({router_, router_.GetServices(), request, response});
        // Covers the parents "sim" and "sim usb", and so the simulating commands at both levels.
        // Without the flush, a command could answer before its events have been handled.
        if (row_.parent.StartsWith("sim")) {
            Event::Flush();
        }
    }

private:
    Router& router_;
    Row const& row_;
};

// Saved first, since the settings of modules name schedules.
class Schedule final : public Setting {
public:
    explicit Schedule(Core::Schedule::Manager& schedules)
        : Setting("", "schedule", 10, "define a schedule", NO_FORM | NO_FORM_REMOVES),
          schedules_(schedules)
    {}

    void GetArgumentParser(Request const&, Root& root) const override { ScheduleName_(root); }
    // The form with `no` takes the same name, and Execute tells the two apart by request.No().
    void GetArgumentParserNo(Request const&, Root& root) const override { ScheduleName_(root); }

    void Execute(Request const& request, Response&) const override
    {
        CString const name = request.Get("name");
        (request.No() ? schedules_.Remove(name) : schedules_.Add(name)).Ignore();
        Event::Flush(); // the next line finds the settings that named it already changed
    }

    void GetConfig(Request const&, Config& config) const override
    {
        StringVector names;
        // A failure is logged, but the names gathered until then are still written.
        if (!schedules_.GetScheduleNames(names)) {
            StatusLog(IDENT, NO_MEMORY_).Ignore();
        }
        for (String const& name : names) {
            // Yields one line for each schedule, such as "schedule night", which Execute takes
            // back in when the configuration is replayed.
            config.Add("name", name);
            config.EndLine();
        }
    }

private:
    Core::Schedule::Manager& schedules_;
};

class HostCommands final : public Core::Module::Object {
public:
    explicit HostCommands(Router& router)
        : Object("console", "the host's own commands", "", "", ::Core::Mode::ROUTER),
          router_(router)
    {}

    ReturnT Initialize() override
    {
        // `good` stops the chain: after the first registration that fails, no further one is
        // tried, and the module reports a lack of memory.
        bool good = Register<Schedule>(*router_.GetServices().schedules) != nullptr &&
                    Register<Setting>("", "service", 20U, "enable a service", GROUP) != nullptr;
        // Registered in the order of the table, in which a group such as `sim usb` stands before
        // the commands that name it as their parent.
        for (Row const& row : ACTIONS_) {
            good = good && Register<HostAction>(router_, row) != nullptr;
        }
        return good ? ReturnT() : StatusLog(IDENT, NO_MEMORY_);
    }

private:
    Router& router_;
};

} // namespace

std::unique_ptr<Core::Module::Object> NewHostCommands(Router& router)
{
    return New<HostCommands>(router);
}

// Takes over the event and raises it if it was allocated and `filled` is true. Otherwise the event
// is destroyed, a lack of memory is logged and the result is false, so callers can pass on a null
// pointer and leave the report to this function.
bool RaiseEvent(std::unique_ptr<Event::Base> event, bool filled)
{
    if (event == nullptr || !filled) {
        StatusLog(IDENT, NO_MEMORY_).Ignore();
        return false;
    }
    Event::Raise(std::move(event));
    return true;
}
