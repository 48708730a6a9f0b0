#include "host/io/root.h"
#include "host/storage/base.h"
#include "host/storage/place.h"

#include <cerrno>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

// The repository's operations on files.
namespace Core::FileSystem {
namespace {

ReturnT Unable_(CString const& action, CString const& name, CString const& reason)
{
    return StatusLog(REPOSITORY_IDENT, 0xC03B0020, "unable to %1 \"%2\": %3", action, name, reason);
}

bool Insert_(List& list, CString const& name, struct stat const& facts)
{
    auto item = New<ListItem>();
    if (item == nullptr || !item->name.Concat(name, S_ISDIR(facts.st_mode) ? "/" : "")) {
        return false;
    }
    item->size = S_ISREG(facts.st_mode) ? static_cast<uint64_t>(facts.st_size) : 0;

    size_t index = list.Size();
    while (index > 0 && item->name < list[index - 1].name.View()) {
        --index;
    }
    return list.Insert(index, std::move(item)) != nullptr;
}

// Sorted by name. Gives an errno value, or 0.
int ListDirectory_(CString const& path, List& list)
{
    Io::Root::Resolved const place(path);
    std::unique_ptr<DIR, int (*)(DIR*)> const directory(place ? opendir(place.CStr()) : nullptr,
                                                        closedir);
    while (directory != nullptr) {
        errno = 0;
        dirent const* const entry = readdir(directory.get());
        if (entry == nullptr) {
            break;
        }
        CString const name = entry->d_name;
        struct stat facts {};
        fstatat(dirfd(directory.get()), entry->d_name, &facts, 0); // a dead link shows as empty
        if (name != "." && name != ".." && !Insert_(list, name, facts)) {
            return ENOMEM;
        }
    }
    return errno;
}

// One end of a copy. What it has opened it also closes, as incomplete unless it was finished.
class End {
public:
    End(CString const& name, Base* provider, CString const& path)
        : name_(name), provider_(provider), path_(path)
    {}
    End(End const&) = delete;
    End& operator=(End const&) = delete;
    ~End() { Release_(false).Ignore(); }

    ReturnT OpenToRead()
    {
        if (provider_ == nullptr) {
            Io::File const& file = source_.emplace(path_);
            return file.Good() ? ReturnT() : Unable_("read", name_, file.ErrorString());
        }
        bool exists = false;
        if (ReturnT const result = provider_->FileExists(path_, exists); result.Failed()) {
            return result;
        }
        return exists ? Acquire_(Io::READ_ONLY) : Unable_("read", name_, Io::ErrorString(ENOENT));
    }

    ReturnT OpenToWrite()
    {
        if (provider_ == nullptr) {
            Io::ConfigFile const& file = destination_.emplace(path_);
            return file.Good() ? ReturnT() : Unable_("write", name_, file.ErrorString());
        }
        return Acquire_(Io::OVERWRITE);
    }

    ReturnT CopyTo(End& target)
    {
        Io::IStream& in = source_ ? *source_ : *acquired_;
        Io::OStream& out = target.destination_ ? *target.destination_
                                               : static_cast<Io::OStream&>(*target.acquired_);

        char buffer[4096];
        while (size_t const size = in.Read(buffer, sizeof buffer)) {
            if (!out.Write({buffer, size})) {
                return Unable_("write", target.name_, out.ErrorString());
            }
        }
        return in.Good() ? ReturnT() : Unable_("read", name_, in.ErrorString());
    }

    ReturnT Finish()
    {
        if (destination_ && !destination_->Close()) {
            return Unable_("write", name_, destination_->ErrorString());
        }
        ReturnT const result = Release_(true);
        return result.Failed()
                   ? StatusLog(REPOSITORY_IDENT, result.Code(), "unable to close \"%1\"", name_)
                   : result;
    }

private:
    ReturnT Acquire_(Io::OpenMode mode)
    {
        Io::Stream* stream = nullptr;
        ReturnT const result = provider_->Acquire(path_, {.mode = mode}, stream);
        acquired_ = result.Failed() ? nullptr : stream;
        return result;
    }

    ReturnT Release_(bool complete)
    {
        return std::exchange(acquired_, nullptr) != nullptr ? provider_->Release(path_, complete)
                                                            : ReturnT();
    }

    CString name_;
    Base* provider_;
    CString path_;

    // At most one of these is open.
    Io::Stream* acquired_ = nullptr;
    std::optional<Io::File> source_;
    std::optional<Io::ConfigFile> destination_;
};

ReturnT Copy_(End& source, End& target)
{
    // The target comes last both times, so that nothing wrong with the source can harm it.
    ReturnT result = source.OpenToRead();
    result = result.Failed() ? result : target.OpenToWrite();
    result = result.Failed() ? result : source.CopyTo(target);
    result = result.Failed() ? result : source.Finish();
    return result.Failed() ? result : target.Finish();
}

} // namespace

ReturnT Repository::GetList(CString const& directory, List& list) const
{
    list.Clear();
    Place place(*this);
    if (ReturnT const result = place.Find(directory); result.Failed()) {
        return result;
    }

    Base const* const provider = place.Provider();
    if (provider == nullptr) {
        int const error = ListDirectory_(place.Path(), list);
        return error == 0 ? ReturnT() : Unable_("list", directory, Io::ErrorString(error));
    }
    bool exists = false;
    if (ReturnT const result = provider->DirectoryExists(place.Path(), exists); result.Failed()) {
        return result;
    }
    return exists ? provider->GetList(place.Path(), list)
                  : Unable_("list", directory, Io::ErrorString(ENOTDIR));
}

ReturnT Repository::Copy(CString const& from, CString const& to)
{
    Place origin(*this);
    Place goal(*this);
    ReturnT result = origin.Find(from);
    result = result.Failed() ? result : goal.Find(to);
    if (!result.Failed() && goal.Provider() == nullptr &&
        ::FileSystem::Directory::Exists(goal.Path())) {
        size_t const slash = origin.Path().FindLast('/');
        result = goal.Descend(origin.Path().Sub(slash != CString::NOT_FOUND ? slash : 0));
    }
    if (result.Failed()) {
        return result;
    }

    // A module may let its file be open only once, and we would wait for ourselves.
    if (goal.Provider() != nullptr && goal.Provider() == origin.Provider() &&
        goal.Path() == origin.Path()) {
        return StatusLog(REPOSITORY_IDENT, 0x803B0021, "\"%1\" cannot be copied onto itself", from);
    }
    End source(from, origin.Provider(), origin.Path());
    End target(to, goal.Provider(), goal.Path());
    return Copy_(source, target);
}

ReturnT Repository::Erase(CString const& file)
{
    Place place(*this);
    if (ReturnT const result = place.Find(file); result.Failed()) {
        return result;
    }
    if (place.Provider() != nullptr) {
        return place.Provider()->Erase(place.Path());
    }
    return ::FileSystem::File::Delete(place.Path())
               ? ReturnT()
               : Unable_("erase", file, Io::ErrorString(errno));
}

} // namespace Core::FileSystem
