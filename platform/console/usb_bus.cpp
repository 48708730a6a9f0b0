#include "console/usb_bus.h"

#include "daemon/plug.h"
#include "host/event/events.h"
#include "host/io/descriptor.h"
#include "host/io/root.h"
#include "host/thread/thread.h"
#include "host/values/new.h"
#include "product.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace {

using Action_ = Event::Device::ActionT;

constexpr CString IDENT_ = "UsbBus";
constexpr std::chrono::seconds RELEASE_LIMIT_{2};

struct Ids_ {
    char const* vendor;
    char const* running;
    char const* bootloader; // null for a model without one
};

constexpr CString MODELS_[] = {Plug::DECT, Plug::BR5210, Plug::BR5211, Plug::HB5211};
constexpr Ids_ IDS_[std::size(MODELS_)] = {
    {Product::ORVA_VENDOR, Product::ORVA_DECT, nullptr},
    {Product::BRASTONE_VENDOR, Product::BR5210_FIRMWARE, Product::BR5210_BOOTLOADER},
    {Product::BRASTONE_VENDOR, Product::BR5211_FIRMWARE, Product::BR5211_BOOTLOADER},
    {Product::HOLMBURY_VENDOR, Product::HB5211_FIRMWARE, Product::HB5211_BOOTLOADER},
};

// In real time, whatever the host's clock says: it is another process that is waited for. There is
// no flock with a time-out, and a daemon that hangs must not hang the console.
void WaitForRelease_(Io::Descriptor const& plug)
{
    auto const limit = std::chrono::steady_clock::now() + RELEASE_LIMIT_;
    while (flock(plug.Get(), LOCK_EX | LOCK_NB) != 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

// One plugged adapter. Its thread, which runs only for an adapter that has two modes and that the
// daemon sees, announces each change of mode as one device leaving and another coming.
class UsbBus::Device final : private Thread {
public:
    Device(size_t model, Plug::Mode mode, size_t port)
        : Thread("usb"),
          name_(MODELS_[model]),
          ids_(IDS_[model]),
          port_(port),
          mode_(mode),
          arrival_(Describe_(Action_::ADDED, mode)),
          departure_(Describe_(Action_::REMOVED, mode))
    {}

    ~Device() override { StopWatching_(); }

    bool Initialized() const { return arrival_ != nullptr && departure_ != nullptr; }

    // False, with errno set, leaves nothing plugged.
    [[nodiscard]] bool ShowToDaemon()
    {
        String directory;
        if (!Io::Root::Resolve(Plug::DIRECTORY, directory) ||
            !Io::Root::Resolve(Plug::PATH, path_) ||
            (mkdir(directory.CStr(), 0700) != 0 && errno != EEXIST)) {
            return false;
        }
        plug_ = Io::OpenRegular(path_.CStr(), O_RDWR | O_CREAT | O_EXCL);
        if (plug_ && Plug::Write(plug_.Get(), name_.View(), mode_) &&
            (ids_.bootloader == nullptr || StartWatching_())) {
            return true;
        }
        int const error = errno;
        unlink(path_.CStr());
        errno = error;
        return false;
    }

    void Arrive() { Event::Raise(std::move(arrival_)); }

    void Depart()
    {
        StopWatching_();

        // The event goes first: the module passes over an FXS adapter's first USB error for as long
        // as it believes that adapter to be there.
        Event::Raise(std::move(departure_));
        if (plug_) {
            unlink(path_.CStr());
            WaitForRelease_(plug_);
        }
    }

private:
    std::unique_ptr<Event::Device> Describe_(Action_ action, Plug::Mode mode) const
    {
        namespace Key = Usb::Device;
        bool const tty = mode == Plug::Mode::BOOTLOADER;
        auto event = New<Event::Device>();
        String path;
        String devicePath;
        if (event == nullptr || !path.Concat("/sys/bus/usb/devices/1-", port_) ||
            !devicePath.Concat("/devices/usb1/1-", port_) ||
            (tty && !devicePath.Append("/tty/ttyACM", port_ - 1))) {
            return nullptr;
        }

        event->action = action;
        std::pair<CString, Piece> const properties[] = {
            {Key::ID_VENDOR, ids_.vendor},
            {Key::ID_MODEL, tty ? ids_.bootloader : ids_.running},
            {Key::ID_MAJOR, tty ? "166" : "189"},
            {Key::SUBSYSTEM, tty ? "tty" : "usb"},
            {Key::ID_PORT, port_},
            {Key::PATH, path},
            {Key::DEVPATH, devicePath},
        };
        for (auto const& [key, value] : properties) {
            if (!event->properties.Set(key, value)) {
                return nullptr;
            }
        }
        return event;
    }

    bool StartWatching_()
    {
        changes_.Reset(inotify_init1(IN_CLOEXEC));
        watch_ = changes_ ? inotify_add_watch(changes_.Get(), path_.CStr(), IN_MODIFY) : -1;
        return watch_ >= 0 && Start();
    }

    void StopWatching_()
    {
        if (watch_ >= 0) {
            inotify_rm_watch(changes_.Get(), std::exchange(watch_, -1)); // wakes the thread
            Stop();
        }
    }

    ReturnT Run() override
    {
        inotify_event change{};
        while ((change.mask & IN_IGNORED) == 0) {
            if (read(changes_.Get(), &change, sizeof change) < 0 && errno != EINTR) {
                return StatusLog(IDENT_, 0xCFFD0001, "unable to watch %1", name_);
            }
            FollowMode_();
        }
        return {};
    }

    void FollowMode_()
    {
        Plug::Mode const mode = Plug::Get(plug_.Get(), Plug::Letter::ACTUAL);
        if (mode == mode_ || mode == Plug::Mode::UNKNOWN) {
            return;
        }
        auto arrival = Describe_(Action_::ADDED, mode);
        auto departure = Describe_(Action_::REMOVED, mode);
        if (arrival == nullptr || departure == nullptr) {
            Log(IDENT_, 0xCFFE0002);
            return;
        }
        Event::Raise(std::exchange(departure_, std::move(departure)));
        Event::Raise(std::move(arrival));
        mode_ = mode;
        if (!Plug::Set(plug_.Get(), Plug::Letter::ANNOUNCED, mode)) {
            Log(IDENT_, 0xCFFD0003, "unable to write %1", Plug::PATH);
        }
    }

    CString name_;
    Ids_ const& ids_;
    size_t port_;
    Plug::Mode mode_; // the thread's while it runs
    std::unique_ptr<Event::Device> arrival_;
    std::unique_ptr<Event::Device> departure_; // like mode_; made early, so unplugging cannot fail
    String path_;
    Io::Descriptor plug_;
    Io::Descriptor changes_;
    int watch_ = -1;
};

UsbBus::UsbBus()
{
    String path;
    initialized_ =
        Io::Root::Resolve(Plug::PATH, path) && (unlink(path.CStr()) == 0 || errno == ENOENT);
}

UsbBus::~UsbBus() = default;

StringTable UsbBus::Models()
{
    return MODELS_;
}

ReturnT UsbBus::Add(CString const& model, bool bootloader)
{
    size_t const index = IndexOf(MODELS_, model);
    if (index == CString::NOT_FOUND) {
        return StatusLog(IDENT_, 0xCFFD0004, "there is no adapter \"%1\"", model);
    }
    if (bootloader && IDS_[index].bootloader == nullptr) {
        return StatusLog(IDENT_, 0xCFFD0005, "adapter \"%1\" has no bootloader", model);
    }

    std::lock_guard const lock(mutex_);
    size_t const position = devices_.Size();
    auto const mode = bootloader ? Plug::Mode::BOOTLOADER : Plug::Mode::RUNNING;
    if (devices_.Append(New<Device>(index, mode, position + 1)) == nullptr) {
        return StatusLog(IDENT_, 0xCFFE0006);
    }
    Device& device = devices_[position];
    if (position == 0 && !device.ShowToDaemon()) {
        int const error = errno;
        devices_.Remove(&device);
        return StatusLog(IDENT_, error == ENOMEM ? 0xCFFE0007 : 0xCFFD0007,
                         "unable to plug \"%1\": %2", model, strerror(error));
    }
    device.Arrive();
    return {};
}

ReturnT UsbBus::Remove()
{
    std::lock_guard const lock(mutex_);
    if (devices_.Empty()) {
        return StatusLog(IDENT_, 0xCFFD0008, "no adapter is plugged");
    }
    Device& device = devices_[devices_.Size() - 1];
    device.Depart();
    devices_.Remove(&device);
    return {};
}
