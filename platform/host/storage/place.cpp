#include "host/storage/place.h"

#include "host/io/file.h"

namespace Core::FileSystem {

CString StorageOf(CString const& name)
{
    size_t const colon = name.Before('/').Find(":");
    return colon != CString::NOT_FOUND ? name.Sub(0, colon + 1) : CString::Nil();
}

bool LeadsOut(CString const& step)
{
    return step == ".." || step.HasControl();
}

Repository::Place::~Place()
{
    if (used_ != nullptr) {
        std::lock_guard const lock(repository_.mutex_);
        --used_->users;
        repository_.unused_.notify_all();
    }
}

ReturnT Repository::Place::Find(CString const& name)
{
    CString const storage = StorageOf(name);
    if (storage.Empty()) {
        return path_.Assign(name) ? ReturnT() : StatusLog(REPOSITORY_IDENT, 0xCFFE0050);
    }
    {
        std::lock_guard const lock(repository_.mutex_);

        Volume* const volume = repository_.Find_(storage);
        if (volume == nullptr) {
            return StatusLog(REPOSITORY_IDENT, 0x803B0010, "no such file system: \"%1\"", storage);
        }
        if (!path_.Assign(volume->directory)) {
            return StatusLog(REPOSITORY_IDENT, 0xCFFE0051);
        }
        if (volume->base != nullptr) {
            used_ = volume;
            ++used_->users;
        }
    }
    return Descend(name.Sub(storage.Length()));
}

ReturnT Repository::Place::Descend(CString const& relativePath)
{
    for (CString rest = relativePath; !rest.Empty(); rest = rest.After('/')) {
        CString const step = rest.Before('/');
        if (step.Empty() || step == ".") {
            continue;
        }
        if (!path_.Append(path_.Empty() ? "" : "/", step)) {
            return StatusLog(REPOSITORY_IDENT, 0xCFFE0052);
        }
        // Anybody can put a link on a storage before plugging it in.
        if (LeadsOut(step) || (used_ == nullptr && ::FileSystem::File::IsLink(path_))) {
            return StatusLog(REPOSITORY_IDENT, 0x803B0011,
                             "\"%1\" is not a path within its storage", relativePath);
        }
    }
    return {};
}

} // namespace Core::FileSystem
