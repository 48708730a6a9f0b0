#include "daemon/adapter.h"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>

namespace {

constexpr char const* MEMORY_DIRECTORY_ = "/var/lib/adapters/";
constexpr char const* CONFIG_DIRECTORY_ = "/var/run";
constexpr int ANNOUNCEMENT_LIMIT_MS_ = 1000;

struct Model_ {
    std::string_view name;
    char const* serial;
    char const* firmware; // the version that this daemon works with, and a new adapter has
    char const* field;    // under which it asks for that version
};

constexpr Model_ MODELS_[] = {
    {Plug::DECT, "02C4A1B7E0", "0512", "required"},
    {Plug::BR5210, "5210000417", "1.4.0", "required_br5210"},
    {Plug::BR5211, "5211000982", "2.1.0", "required_br5211"},
    {Plug::HB5211, "5211800356", "2.1.0", "required_hb5211"},
};

Model_ const& ModelNamed_(std::string_view name)
{
    return *std::ranges::find(MODELS_, name, &Model_::name);
}

bool IsDeleted_(Descriptor const& file)
{
    struct stat status {};
    return fstat(file.Get(), &status) == 0 && status.st_nlink == 0;
}

} // namespace

std::optional<Adapter> Adapter::Find(Kind kind)
{
    Adapter adapter;
    if (kind == Kind::DECT) {
        adapter.model_ = Plug::DECT;
        adapter.Watch_(CONFIG_DIRECTORY_, IN_MOVED_TO);
    }
    adapter.Claim_();
    if (adapter.model_.empty()) {
        return std::nullopt;
    }
    return adapter;
}

void Adapter::Claim_()
{
    Descriptor plug(open(Resolve(Plug::PATH).c_str(), O_RDWR | O_NOFOLLOW));
    if (!plug || flock(plug.Get(), LOCK_SH) != 0 || IsDeleted_(plug)) {
        return;
    }
    for (Model_ const& model : MODELS_) {
        if ((model.name == Plug::DECT) == IsDect() && Plug::Holds(plug.Get(), model.name)) {
            Watch_(Plug::DIRECTORY, IN_DELETE | IN_MODIFY);
            model_ = model.name;
            plug_ = std::move(plug);
            return;
        }
    }
}

void Adapter::Watch_(char const* directory, uint32_t events)
{
    if (!changes_) {
        changes_ = Descriptor(inotify_init1(IN_NONBLOCK));
    }
    Check(changes_ && inotify_add_watch(changes_.Get(), Resolve(directory).c_str(), events) >= 0,
          directory);
}

std::string Adapter::HandsetsPath() const
{
    return MEMORY_DIRECTORY_ + model_ + ".handsets";
}

Adapter::Memory Adapter::Recall() const
{
    Table const stored = ReadTable(MEMORY_DIRECTORY_ + model_);
    if (stored.size() == 1 && stored[0].size() == 3) {
        return {stored[0][0], stored[0][1], stored[0][2]};
    }
    return {ModelNamed_(model_).serial, ModelNamed_(model_).firmware};
}

void Adapter::Remember(Memory const& memory) const
{
    ReplaceTable(MEMORY_DIRECTORY_ + model_, {{memory.serial, memory.firmware, memory.nextFlash}});
}

bool Adapter::HasRightFirmware() const
{
    return Recall().firmware == ModelNamed_(model_).firmware;
}

void Adapter::AskForFirmware(Feedback const& feedback) const
{
    Feedback::Fields fields = {{"dongle", IsDect() ? "dect" : "fxs"}, {"found", Recall().firmware}};
    for (Model_ const& model : MODELS_) {
        if ((model.name == Plug::DECT) == IsDect()) {
            fields.emplace_back(model.field, model.firmware);
        }
    }
    feedback.Error("fatal", "init", "1", "wrong_dongle_fw_version", fields);
}

Plug::Mode Adapter::GetMode() const
{
    return IsDect() ? Plug::Mode::RUNNING : Plug::Get(plug_.Get(), Plug::Letter::ACTUAL);
}

bool Adapter::SwitchTo(Plug::Mode mode)
{
    if (!IsDect()) {
        Check(Plug::Set(plug_.Get(), Plug::Letter::ACTUAL, mode), Plug::PATH);
        while (!IsPulled() && Plug::Get(plug_.Get(), Plug::Letter::ANNOUNCED) != mode &&
               WaitForChange_(ANNOUNCEMENT_LIMIT_MS_)) {
        }
    }
    return !IsPulled();
}

bool Adapter::IsPulled()
{
    char events[4096];
    while (read(changes_.Get(), events, sizeof events) > 0) {
        // A daemon that started between unplugging and replugging took its adapter for a pretended
        // one. The module writes a new configuration file when it accepts the real one.
        if (!plug_) {
            Claim_();
        }
    }
    return IsDeleted_(plug_);
}

void Adapter::WaitUntilPulled()
{
    while (!IsPulled()) {
        WaitForChange_(-1);
    }
}

bool Adapter::WaitForChange_(int milliseconds) const
{
    pollfd waiter{.fd = changes_.Get(), .events = POLLIN};
    return poll(&waiter, 1, milliseconds) > 0;
}
