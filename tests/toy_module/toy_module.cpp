// A small module with one command of each shape, for the tests of the host. It writes the events
// that it gets to the log.

#include "host/command/command.h"
#include "host/event/events.h"

namespace {

using namespace Command;
using Argument::Behaviour;
using Argument::Root;

constexpr CString TOY_ = "Toy";
constexpr CString TRANSPORTS_[] = {"udp", "tcp", "tls"};

// Turns a failed allocation into a logged status. The callers are void overrides that cannot
// return an error, so they carry on after it and must cope with an incomplete key or list.
void Check_(bool gotMemory)
{
    if (!gotMemory) {
        StatusLog(TOY_, 0xCFFE0001).Ignore();
    }
}

class Model final : public Core::Module::Component {
public:
    // The handlers are bound to this object and its mutex. A destructor's body runs before the
    // members are destroyed, so the subscriptions end while both still exist.
    ~Model() override { Event::Unsubscribe(TOY_); }

    bool Register() override
    {
        Log(TOY_, Level::INFORMATION, "loaded");
        return Watch_<&Model::OnReady_, &Model::OnWan_, &Model::OnDestroyed_, &Model::OnInternet_,
                      &Model::OnKey_, &Model::OnFs_, &Model::OnNotify_, &Model::OnSchedule_,
                      &Model::OnDevice_>();
    }

    void Unregister() override { Log(TOY_, Level::INFORMATION, "unloaded"); }

    // Takes the mutex itself, so Line::GetConfig calls it without holding it. After the first
    // failed Append no further id is added, and a false result means that `ids` may hold just the
    // first part of the list.
    bool GetLineIds(StringVector& ids) const
    {
        Lock const lock(mutex);
        bool good = true;
        for (auto const& [id, unused] : lines) {
            good = good && ids.Append(id);
        }
        return good;
    }

    // Only the presence of the entry counts, not its value: for the id 1 it looks for "1/locked",
    // which the `locked` command stores and its `no` form removes.
    bool IsLocked(Request const& request) const
    {
        Lock const lock(mutex);
        String key;
        return key.Concat(request.Get("id"), "/locked") && values.Has(key);
    }

    // Guards both maps. The commands lock it in their own methods, while the event handlers have
    // it passed along when they are bound.
    Mutex mutex{100};
    // Used as a set: the ids are the keys, and Line::Execute stores an empty string for each.
    StringMap lines;
    StringMap values; // by "line/command"

private:
    template <auto... METHODS>
    bool Watch_()
    {
        // Subscribes from left to right and stops at the first failure, which makes Register
        // return false. OnReady_ reads `values` without a lock of its own, so the mutex has to be
        // given here.
        return (Event::Subscribe(TOY_, Event::Bind<METHODS>(*this, mutex)) && ...);
    }

    template <class... Args>
    static void Note_(char const* format, Args const&... args)
    {
        Log(TOY_, Level::INFORMATION, format, args...);
    }

    void OnReady_(Event::SystemReady const&) { Note_("ready with %1", values["1/name"]); }
    void OnWan_(Event::IpWan const& event)
    {
        Note_("wan <%1> <%2>", event.interface, event.address);
    }
    void OnDestroyed_(Event::IfDestroyed const& event) { Note_("destroyed %1", event.interface); }
    void OnInternet_(Event::Internet const& event) { Note_("internet %1", int{event.access}); }
    void OnKey_(Event::DbKey const& event) { Note_("key %1 %2", event.name, event.value); }
    void OnFs_(Event::Fs const& event) { Note_("fs %1 %2", event.name, int(event.action)); }
    void OnNotify_(Event::QoviNotify const& event) { Note_("notify %1", event.id); }
    void OnSchedule_(Event::Schedule const& event)
    {
        Note_("schedule %1 %2", event.name, int(event.action));
    }
    void OnDevice_(Event::Device const& event) { Note_("device %1", int(event.action)); }
};

class Line final : public Setting {
public:
    explicit Line(Model& model)
        : Setting("toy", "line", 1, "configure a line", NO_FORM | NO_FORM_REMOVES, "(toy-line)"),
          model_(model)
    {}

    // The list has to be open here: `lines` starts empty and Execute is the only place that adds
    // to it, so a closed list would never let a first id in. The `no` form needs just the ids that
    // exist.
    void GetArgumentParser(Request const&, Root& root) const override
    {
        root << Argument::List("id", ids_, Behaviour::OPEN);
    }

    void GetArgumentParserNo(Request const&, Root& root) const override
    {
        root << Argument::List("id", ids_, Behaviour::CLOSED);
    }

    void GetAccess(Request const& request, Access& access) const override
    {
        StatusLog(TOY_, 0x80010002, "asked for access").Ignore();
        // Restricts only the removal of a locked line; entering or creating a line stays open to
        // others.
        access.SetParametersAdminOnly(request.No() && model_.IsLocked(request));
    }

    void Execute(Request const& request, Response&) const override
    {
        Lock const lock(model_.mutex);
        // The id "bad" gives a way to provoke an error status from a command: it is logged and the
        // model stays as it was.
        if (request.Get("id") == "bad") {
            StatusLog(TOY_, 0x80010001, "invalid line id").Ignore();
        } else if (request.No()) {
            model_.lines.Remove(request.Get("id"));
        } else {
            Check_(model_.lines.Set(request.Get("id"), ""));
        }
    }

    void GetConfig(Request const&, Config& config) const override
    {
        StringVector ids;
        // Works on a copy of the ids, so the mutex is free again before the configuration is
        // written.
        Check_(model_.GetLineIds(ids));
        for (String const& id : ids) {
            config.Add("id", id);
            config.EndLine();
        }
    }

private:
    Model& model_;
    // Is initialised from model_ and must stay declared after it, because members are set up in
    // the order of their declaration.
    Command::Util::StringListMaker<Model> ids_{model_, &Model::GetLineIds};
};

class Qos final : public Setting {
public:
    explicit Qos(Model& model)
        : Setting("toy line", "qos", 9, "configure QoS", 0, "(toy-qos)"), model_(model)
    {}

    void GetAccess(Request const& request, Access& access) const override
    {
        // Unlike in Line, a lock restricts both forms of the command here, not just the `no` form.
        access.SetParametersAdminOnly(model_.IsLocked(request));
    }

private:
    Model& model_;
};

// Keeps the argument "value", if it has one.
class Value final : public Setting {
public:
    // One class serves several commands, which differ in their place, name, flags and the function
    // that declares their arguments. That function is a plain pointer, so it cannot carry any
    // state.
    Value(Model& model, CString const& parent, CString const& name, uint32_t sortKey,
          void (*arguments)(Root&), FlagsT flags = 0)
        : Setting(parent, name, sortKey, "set a value", NO_FORM | NO_FORM_REMOVES | flags),
          model_(model),
          arguments_(arguments)
    {}

    void GetArgumentParser(Request const&, Root& root) const override { arguments_(root); }

    void Execute(Request const& request, Response&) const override
    {
        Lock const lock(model_.mutex);
        String key;
        // With the id 1 and the command `transport` the key is "1/transport". The parent is not
        // part of it: `mark` below `qos` gets "1/mark", so commands below one line need different
        // names even at different depths.
        Check_(key.Concat(request.Get("id"), "/", Name()));
        if (request.No()) {
            // Removing the entry, rather than storing an empty value, is what lets GetConfig and
            // IsLocked tell unset from set.
            model_.values.Remove(key);
        } else if (!key.Empty()) {
            Check_(model_.values.Set(key, request.Get("value")));
        }
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        Lock const lock(model_.mutex);
        String key;
        Check_(key.Concat(request.Get("id"), "/", Name()));
        // The pointer is used only while the lock is held, so no other command can remove the
        // entry in between.
        if (String const* const value = model_.values.Find(key)) {
            // Either condition is enough to hide the value, whichever command it belongs to: a
            // read-only context, or a request for the public form of the configuration.
            bool const masked =
                request.ExecContext().HasTagReadOnly() || request.Get("@security") == "public";
            config.Add("value", masked ? Argument::Password::SCRAMBLED : value->View());
            config.Add("last", 4100);
            config.EndLine();
        } else if (request.Has("@defaults")) {
            // An unset value is written, in its `no` form, only if the defaults are asked for too.
            config.AddKeyword(Name(), false);
            config.EndLine();
        } else {
            StatusLog(TOY_, 0x80010003, "not set").Ignore();
        }
    }

private:
    Model& model_;
    void (*arguments_)(Root&);
};

// On unless it is turned off, which is saved as its `no` form.
class Ring final : public Setting {
public:
    explicit Ring(Model& model)
        : Setting("toy line", "ring", 4, "ring for calls", NO_FORM), model_(model)
    {}

    void Execute(Request const& request, Response&) const override
    {
        Lock const lock(model_.mutex);
        String key;
        Check_(key.Concat(request.Get("id"), "/", Name()));
        if (!request.No()) {
            model_.values.Remove(key);
        } else if (!key.Empty()) {
            Check_(model_.values.Set(key, ""));
        }
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        Lock const lock(model_.mutex);
        String key;
        Check_(key.Concat(request.Get("id"), "/", Name()));
        // The default, which is on, leaves no line in the configuration.
        if (model_.values.Has(key)) {
            config.AddKeyword(Name(), false);
            config.EndLine();
        }
    }

private:
    Model& model_;
};

class Deed final : public Action {
public:
    using Run = void (*)(Request const&, Response&);

    // Both pointers are called without any state of the command, so the functions work from the
    // request and the response alone.
    Deed(CString const& parent, CString const& name, FlagsT flags, Run run,
         void (*arguments)(Root&))
        : Action(parent, name, 50, "do something", flags), run_(run), arguments_(arguments)
    {}

    void GetArgumentParser(Request const&, Root& root) const override { arguments_(root); }
    void Execute(Request const& request, Response& response) const override
    {
        run_(request, response);
    }

private:
    Run run_;
    void (*arguments_)(Root&);
};

// Is done once the clock has moved on by a second.
class Slow final : public Action {
public:
    Slow() : Action("show toy", "slow", 2, "take a second", HIDDEN) {}

    void Execute(Request const& request, Response& response) const override
    {
        // Sets the deadline before the first call of Continue, which compares the clock with it.
        // That first call normally finds the second not yet over and asks for another.
        due_ = Time::After(1s);
        Continue(request, response);
    }

    void Continue(Request const&, Response& response) const override
    {
        if (Xml::Node const node = response.Node(); Time::Monotonic() < due_) {
            response.ContinueLater();
        } else {
            node.AppendElement("done", true);
        }
    }

private:
    // Mutable because Execute is const. There is one deadline for the command object, not one for
    // each request.
    mutable Time::Span due_{};
};

void None_(Root&) {}

void Text_(Root& root)
{
    root << Argument::String("value");
}

void Number_(Root& root)
{
    root << Argument::Int("value", "{0..7}");
}

void Transport_(Root& root)
{
    root << Argument::List("value", Command::Util::ConstListMaker(TRANSPORTS_), Behaviour::CLOSED);
}

void Range_(Root& root)
{
    root << Argument::Int("value") << Argument::Keyword("through") << Argument::Int("last");
}

void Page_(Root& root)
{
    root[Argument::Int("offset")][Argument::Int("count")];
}

void ShowPage_(Request const& request, Response& response)
{
    Xml::Node const node = response.Node();
    // The two numbers are read as a pair, so Page_ nests `count` inside `offset`. Without them the
    // answer is a bare node and nothing is logged.
    if (request.Has("offset")) {
        StatusLog(TOY_, Level::NOTICE, "a page");
        node.AppendElement("offset", request.Get("offset"));
        node.AppendElement("count", request.Get("count"));
    }
}

void PrintId_(Request const& request, Response& response)
{
    // Shared by several commands, to show which id reaches each of them; the brackets make even an
    // empty one visible.
    response.Text() << "<" << request.Get("id") << ">" << Io::Endl;
}

void NeverFinish_(Request const&, Response& response)
{
    response.ContinueLater();
}

void AskForSave_(Request const&, Response&)
{
    Event::Raise(New<Event::SaveConfiguration>());
    Event::Flush();
}

class Toy final : public Core::Module::Object {
public:
    Toy() : Object("toy", "a toy", "", "", ::Core::Mode::ROUTER) {}

    ReturnT Initialize() override
    {
        Model* const model = Register<Model>();
        // The model comes first because the commands keep a reference to it. The chain stops at
        // the first failure, so `*model` is never reached with a null pointer. A parent that is
        // registered here must come before its children, as `toy line qos` does before `mark`. An
        // Obsolete entry may lead to another depth: `old line mark` stands for `toy line qos
        // mark`.
        bool const good =
            model != nullptr &&
            Register<Setting>("", "toy", 160U, "configure the toy", 0U, "(toy)") &&
            Register<Value>(*model, "toy", "range", 2U, Range_) && Register<Line>(*model) &&
            Register<Qos>(*model) && Register<Value>(*model, "toy line qos", "mark", 1U, Number_) &&
            Register<Value>(*model, "toy line", "name", 1U, Text_) &&
            Register<Value>(*model, "toy line", "transport", 2U, Transport_) &&
            Register<Value>(*model, "toy line", "locked", 3U, None_, ADMIN_ONLY | HIDDEN) &&
            Register<Ring>(*model) && Register<Value>(*model, "service", "toy", 1U, None_) &&
            Register<Deed>("toy", "ask-for-save", HIDDEN, AskForSave_, None_) &&
            Register<Deed>("show", "toy", 0U, ShowPage_, Page_) &&
            Register<Deed>("show toy", "status", 0U, PrintId_, None_) && Register<Slow>() &&
            Register<Deed>("show toy", "forever", HIDDEN, NeverFinish_, None_) &&
            Register<Obsolete>("", "old", "toy") && Register<Obsolete>("old", "line", "toy line") &&
            Register<Obsolete>("old line", "title", "toy line name") &&
            Register<Obsolete>("old line", "mark", "toy line qos mark") &&
            Register<Deed>("old line", "id", HIDDEN, PrintId_, None_) &&
            Register<Deed>("old line", "own-id", HIDDEN, PrintId_,
                           [](Root& root) { root << Argument::String("id"); });
        return good ? ReturnT() : StatusLog(TOY_, 0xCFFD0001);
    }
} toy_;

} // namespace

// C linkage keeps the symbol's name free of C++ mangling, so it can be looked up by this exact
// name. The object is static and stays owned by this module; the caller must not delete it.
extern "C" Core::Module::Object* libzykOrloObject()
{
    return &toy_;
}
