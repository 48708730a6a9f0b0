/*
 * Brings up the host around a loaded module, replays the saved configuration and writes it back
 * when asked. The calls come in the order Open, Load, Boot: Open claims the root directory and
 * starts the services, Load obtains the module's object, and Boot initialises it, replays the file
 * and raises SystemReady. Save and SetWan can be called besides; mutex_ guards the state they
 * share with Boot, namely whether the replay is over, whether a save waits for it, and the current
 * WAN interface.
 */
#include "console/router.h"

#include "console/commands.h"
#include "host/command/configuration.h"
#include "host/command/session.h"
#include "host/io/file.h"
#include "host/io/root.h"
#include "host/process/process.h"
#include "host/thread/thread.h"
#include "product.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

using Command::IDENT;

namespace {

constexpr char const* MODULE_ENTRY_ = "libzykOrloObject";
constexpr CString DAEMON_ = "orlo";
constexpr CString ROOT_LOCK_ = "/var/run/host.lock";
constexpr CString DIRECTORIES_[] = {"/etc", "/flash", "/tmp", "/var/log", "/var/run"};

template <class... Args>
bool Fail_(char const* format, Args const&... args)
{
    StatusLog(IDENT, Level::ERROR, format, args...);
    return false;
}

// Only a file that is certainly not there counts as absent: a configuration that merely cannot be
// reached would be overwritten by the next save.
bool IsAbsent_(CString const& path)
{
    String resolved;
    struct stat facts {};
    // With EACCES, for instance, this is false, so Replay_ goes on to open the file instead of
    // taking the configuration for empty.
    return Io::Root::Resolve(path, resolved) && lstat(resolved.CStr(), &facts) != 0 &&
           errno == ENOENT;
}

// The line itself is left out, as it may hold a password.
void ReportRefusal_(size_t number, Status const& messages)
{
    for (size_t index = 0; index < messages.Size(); ++index) {
        if (Status::Message const message = messages[index]; message.level >= Level::WARNING) {
            Logger::Write(Logger::Audience::LOG_AND_CALLER, IDENT, message.level, message.code,
                          "%1, line %2: %3", {Router::STARTUP_CONFIG, number, message.text});
        }
    }
}

} // namespace

Router::Router(Options options) : options_(std::move(options)), library_(nullptr, dlclose) {}

Router::~Router()
{
    // Without a working core nothing was subscribed, as StartServices_ gives up before that.
    // Unsubscribing has to follow the flush, or a pending save would find no subscriber.
    if (core_ && core_->Initialized()) {
        Event::Flush(); // a save that was asked for still happens
        core_->Stop();
        Event::Unsubscribe(IDENT);
    }
    // The module's code lies in the library, so its Cleanup must be over before dlclose can unmap
    // it.
    if (module_ != nullptr) {
        module_->Cleanup();
    }
    library_.reset();
    if (commands_ != nullptr) {
        commands_->Cleanup();
    }
    usbBus_.reset();
    // Comes last, so that the steps above can still log.
    Logger::Close();
}

bool Router::Open()
{
    return ClaimRoot_() && StartServices_();
}

Core::Module::Object* Router::Load(std::string const& library)
{
    // RTLD_NOW makes a symbol that cannot be resolved fail here, not at the first call of it in a
    // running host.
    library_.reset(dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL));
    void* const entry = library_ != nullptr ? dlsym(library_.get(), MODULE_ENTRY_) : nullptr;
    if (entry == nullptr) {
        Fail_("unable to load the module: %1", dlerror());
        return nullptr;
    }
    // The object is ended by Cleanup in the destructor, not by delete. A null result is passed on,
    // and the caller has to take it for a failure.
    module_ = reinterpret_cast<Core::Module::Object* (*)()>(entry)();
    return module_;
}

bool Router::Boot()
{
    // Without a module this step is skipped and the replay still runs.
    if (module_ != nullptr && module_->Initialize().Failed()) {
        return Fail_("unable to initialise %1", module_->Name());
    }
    if (!Replay_()) {
        return false;
    }
    {
        // Under the lock a concurrent save either comes first and is put off, to be made up for
        // here, or comes later and writes for itself. Save locks mutex_ again on this thread, so
        // the mutex has to allow that.
        Lock const lock(mutex_);
        replayed_ = true;
        if (savePutOff_) {
            Save();
        }
    }
    if (!RaiseEvent(New<Event::SystemReady>())) {
        return false;
    }
    // Until then the module takes each command for part of the saved configuration, so nobody is
    // to type one before it knows.
    Event::Flush();
    return true;
}

void Router::Save()
{
    Lock const lock(mutex_);

    // Half-way through the replay a save would drop the lines that have not run yet.
    if (!replayed_) {
        savePutOff_ = true;
        return;
    }

    String text;
    // Composed in full before the file is opened, so a failure here leaves the saved configuration
    // as it was.
    if (!Command::ComposeConfiguration(Command::Origin(), text)) {
        return;
    }
    Io::ConfigFile file(STARTUP_CONFIG);
    if (file.Write(text) && file.Close()) {
        Log(IDENT, Level::INFORMATION, "saved the configuration");
    } else {
        Fail_("unable to write %1: %2", STARTUP_CONFIG, file.ErrorString());
    }
}

void Router::SetWan(CString const& interface, CString const& address)
{
    Lock const lock(mutex_);

    String current;
    auto wan = New<Event::IpWan>();
    auto destroyed = New<Event::IfDestroyed>();
    // All copies are made before anything is announced, so that running out of memory leaves
    // wanInterface_ unchanged.
    bool const filled = wan != nullptr && destroyed != nullptr && current.Assign(interface) &&
                        wan->interface.Assign(interface) && wan->address.Assign(address);
    if (!RaiseEvent(std::move(wan), filled)) {
        return;
    }
    // IfDestroyed goes out just when the name is cleared. After "ppp0" is set, an empty name
    // raises IpWan and then IfDestroyed for "ppp0"; a second empty name raises IpWan alone, and so
    // does a change from "ppp0" to "eth0".
    destroyed->interface = std::exchange(wanInterface_, std::move(current));
    if (interface.Empty() && !destroyed->interface.Empty()) {
        Event::Raise(std::move(destroyed));
    }
}

bool Router::ClaimRoot_()
{
    auto const refuse = [this](CString const& reason) {
        return Fail_("unable to use \"%1\" as the root: %2", options_.root, reason);
    };

    std::error_code error;
    std::filesystem::create_directories(options_.root, error);
    // Has to precede the directories and the lock, whose paths are meant relative to this root.
    if (error || !Io::Root::Set(options_.root)) {
        return refuse(Io::ErrorString(error ? error.value() : errno));
    }
    for (CString const& directory : DIRECTORIES_) {
        if (!FileSystem::Directory::Create(directory)) {
            return refuse(Io::ErrorString(errno));
        }
    }

    String lockPath;
    if (Io::Root::Resolve(ROOT_LOCK_, lockPath)) {
        // The lock belongs to the open file, not to its name, so a file left from an earlier run
        // does no harm. Without O_CLOEXEC a program started by the host would inherit the
        // descriptor and could hold the lock after the host has ended.
        rootLock_.Reset(open(lockPath.CStr(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    }
    if (!rootLock_ || flock(rootLock_.Get(), LOCK_EX | LOCK_NB) != 0) {
        return refuse(errno == EWOULDBLOCK ? "another host is using it" : Io::ErrorString(errno));
    }
    // Opened once the lock is held, so a second host is turned away before it gets to the first
    // one's log.
    return Logger::Open(LOG) || refuse(Io::ErrorString(errno));
}

bool Router::StartServices_()
{
    StringVector nameServers;
    if (!core_.emplace().Initialized() || !nameServers.Append("192.0.2.53")) {
        return Fail_("unable to start the host's threads");
    }

    services_.mode.emplace(Core::Mode::ROUTER);
    services_.cloud.emplace(options_.cloud);
    services_.peripherals.emplace();
    services_.repository.emplace();
    services_.dashboard.emplace();
    services_.info.emplace(Core::System::Info::Facts{.region = options_.region,
                                                     .product = "BR-1800",
                                                     .vendor = "Brastone",
                                                     .modelName = "Harbour",
                                                     .softwareVersion = Product::VERSION});
    services_.schedules.emplace();
    services_.dns.emplace(std::move(nameServers));
    usbBus_ = New<UsbBus>();
    commands_ = NewHostCommands(*this);

    bool const mounted = [this] {
        // Applies to the mount alone, which is why that has a lambda of its own.
        StatusScope const logOnly(nullptr);
        return !services_.repository->Mount("flash:", "/flash", false).Failed();
    }();
    if (!mounted || usbBus_ == nullptr || commands_ == nullptr ||
        commands_->Initialize().Failed() || !Io::SetProgramPath(DAEMON_, options_.daemon) ||
        !Event::Subscribe(IDENT, Event::Bind<&Router::OnSaveConfiguration_>(*this, mutex_))) {
        return Fail_("unable to start the host's services; see the log");
    }
    Event::Flush(); // the module is to find the storage mounted, not to see it come
    return true;
}

bool Router::Replay_()
{
    if (IsAbsent_(STARTUP_CONFIG)) {
        // No file is a normal first start, and the replay counts as done.
        return true;
    }

    Io::File file(STARTUP_CONFIG);
    Command::Session session;
    String line;
    for (size_t number = 1; !Thread::IsInterrupted() && Command::ReadLine(file, line); ++number) {
        Command::Answer answer;
        session.Run(line, answer);
        // Each saved line starts from the top, so a mode that one line enters does not affect how
        // the next is read. A refused line is reported and the replay goes on.
        session.LeaveAllModes();
        ReportRefusal_(number, answer.Messages());
    }
    // What was left out would be lost at the next save.
    if (Thread::IsInterrupted()) {
        // Boot then returns with replayed_ still false, so a save flushed by the destructor is
        // merely put off and the file stays whole.
        return Fail_("stopped before the end of %1", STARTUP_CONFIG);
    }
    // ReadLine ends the loop at the end of the file and on an error alike; this tells the two
    // apart.
    return file.Good() || Fail_("unable to read %1: %2", STARTUP_CONFIG, file.ErrorString());
}
