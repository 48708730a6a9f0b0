#include "host/storage/repository.h"

#include "host/storage/base.h"
#include "host/storage/place.h"

#include <cerrno>

namespace Core::FileSystem {
namespace {

std::unique_ptr<Event::Fs> MakeEvent_(Event::Fs::ActionT action, CString const& name,
                                      bool removable)
{
    auto event = New<Event::Fs>();
    if (event == nullptr || !event->name.Assign(name)) {
        return nullptr;
    }
    event->action = action;
    event->userMountable = removable;
    return event;
}

} // namespace

Repository::Node::Node(CString const& application, CString const& virtualName)
    : application_(application), initialized_(virtualName_.Assign(virtualName))
{}

bool Repository::Node::Initialized() const
{
    return initialized_;
}

CString Repository::Node::VirtualName() const
{
    return virtualName_;
}

CString Repository::Node::SystemName() const
{
    return systemName_;
}

bool Repository::Node::Matches(Event::Fs const& event) const
{
    return !event.name.Empty() && StorageOf(virtualName_) == event.name;
}

bool Repository::GetStorages(AutoPVector<Storage>& storages) const
{
    std::lock_guard const lock(mutex_);

    storages.Clear();
    for (Volume const& volume : volumes_) {
        Storage* const copy = storages.Append(New<Storage>());
        if (copy == nullptr || !copy->name.Assign(volume.storage.name)) {
            return false;
        }
        copy->removable = volume.storage.removable;
    }
    return true;
}

bool Repository::Belongs(Storage const& storage, CString const& virtualName)
{
    return StorageOf(virtualName) == storage.name;
}

bool Repository::StaysWithin(CString const& virtualName)
{
    for (CString rest = virtualName.Sub(StorageOf(virtualName).Length()); !rest.Empty();
         rest = rest.After('/')) {
        if (LeadsOut(rest.Before('/'))) {
            return false;
        }
    }
    return true;
}

bool Repository::Acquire(Node& node)
{
    StatusScope const logOnly(nullptr);

    Release(node);
    Place place(*this);
    if (StorageOf(node.virtualName_).Empty() || place.Find(node.virtualName_).Failed() ||
        place.Provider() != nullptr) {
        return false;
    }
    bool const created = ::FileSystem::Directory::Create(place.Path());
    if (!created || !node.systemName_.Assign(place.Path())) {
        Log(REPOSITORY_IDENT, Level::ERROR, "unable to give \"%1\" to %2: %3", node.virtualName_,
            node.application_, Io::ErrorString(created ? ENOMEM : errno));
        return false;
    }
    return true;
}

void Repository::Release(Node& node)
{
    node.systemName_.Clear();
}

ReturnT Repository::Mount(CString const& name, CString const& directory, bool removable)
{
    if (name.Length() < 2 || StorageOf(name) != name || name.StartsWith(".") || name.HasControl()) {
        return StatusLog(REPOSITORY_IDENT, 0x803B0012, "invalid storage name \"%1\"", name);
    }
    if (!::FileSystem::Directory::Create(directory)) {
        return StatusLog(REPOSITORY_IDENT, 0xC03B0013, "unable to create \"%1\": %2", directory,
                         Io::ErrorString(errno));
    }

    std::lock_guard const lock(mutex_);

    if (Find_(name) != nullptr) {
        return StatusLog(REPOSITORY_IDENT, 0x803B0014, "\"%1\" is already mounted", name);
    }
    auto event = MakeEvent_(Event::Fs::ActionT::MOUNTED, name, removable);
    Volume* const volume = volumes_.Append(New<Volume>());
    if (event == nullptr || volume == nullptr || !volume->storage.name.Assign(name) ||
        !volume->directory.Assign(directory)) {
        volumes_.Remove(volume);
        return StatusLog(REPOSITORY_IDENT, 0xCFFE0053);
    }
    volume->storage.removable = removable;
    Event::Raise(std::move(event));
    return StatusLog(REPOSITORY_IDENT, 0x003B0015, "mounted \"%1\"", name);
}

ReturnT Repository::Unmount(CString const& name)
{
    std::lock_guard const lock(mutex_);

    Volume const* const volume = Find_(name);
    if (volume == nullptr || volume->base != nullptr) {
        return StatusLog(REPOSITORY_IDENT, 0x803B0016, "\"%1\" is not a mounted storage", name);
    }
    auto event = MakeEvent_(Event::Fs::ActionT::UNMOUNTED, name, volume->storage.removable);
    if (event == nullptr) {
        return StatusLog(REPOSITORY_IDENT, 0xCFFE0054);
    }
    volumes_.Remove(volume);
    Event::Raise(std::move(event));
    return StatusLog(REPOSITORY_IDENT, 0x003B0017, "unmounted \"%1\"", name);
}

bool Repository::Add_(Base& base)
{
    std::lock_guard const lock(mutex_);

    auto volume = New<Volume>();
    if (Find_(base.name_) != nullptr || volume == nullptr ||
        !volume->storage.name.Assign(base.name_)) {
        return false;
    }
    volume->base = &base;
    return volumes_.Append(std::move(volume)) != nullptr;
}

void Repository::Remove_(Base const& base)
{
    std::unique_lock lock(mutex_);

    Volume* const volume = volumes_.FindIf([&](Volume const& each) { return each.base == &base; });
    if (volume != nullptr) {
        volume->leaving = true;
        unused_.wait(lock, [volume] { return volume->users == 0; });
        volumes_.Remove(volume);
    }
}

Repository::Volume* Repository::Find_(CString const& name) const
{
    return volumes_.FindIf(
        [&name](Volume const& volume) { return !volume.leaving && volume.storage.name == name; });
}

} // namespace Core::FileSystem
