/*
 * Reads and writes files, replaces a configuration file in one step, makes temporary files and
 * answers questions about paths. Paths from callers go through Io::Root before the system sees
 * them, and errors travel in errno until Fail stores them in the object. ConfigFile claims a
 * locked temporary name in its constructor, gathers text in a buffer and puts the result in place
 * in Close; destroyed without that, it removes the temporary file.
 */
#include "host/io/file.h"

#include "host/io/root.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned WRITERS_PER_FILE_ = 16;

bool Stat_(CString const& path, struct stat& facts)
{
    Io::Root::Resolved const place(path);
    return place && stat(place.CStr(), &facts) == 0;
}

bool StatRegular_(CString const& path, struct stat& facts)
{
    if (!Stat_(path, facts)) {
        return false;
    }
    if (!S_ISREG(facts.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

// Takes a temporary name for one writer. The lock on the file says that the name is in use, and
// ends with its process: so what a killed host left behind is simply used again.
Io::Descriptor Claim_(char const* path)
{
    // Opened without O_TRUNC, since until the lock is held the file may belong to another writer,
    // whose text would be lost.
    Io::Descriptor file = Io::OpenRegular(path, O_WRONLY | O_CREAT | O_NOFOLLOW);
    struct stat opened {};
    struct stat named {};
    if (!file || flock(file.Get(), LOCK_EX | LOCK_NB) != 0 || fstat(file.Get(), &opened) != 0 ||
        lstat(path, &named) != 0) {
        return {};
    }
    // Its last writer may have renamed it between our open and our lock, or it was planted.
    if (opened.st_ino != named.st_ino || opened.st_nlink != 1 || opened.st_uid != geteuid()) {
        errno = EBUSY;
        return {};
    }
    if (ftruncate(file.Get(), 0) != 0 ||
        ((opened.st_mode & 0777) != 0600 && fchmod(file.Get(), 0600) != 0)) {
        return {};
    }
    return file;
}

bool SyncDirectoryOf_(CString const& path)
{
    char name[PATH_MAX] = ".";
    if (size_t const slash = path.FindLast('/'); slash != CString::NOT_FOUND) {
        // Copies up to and including the slash: "/etc/a" gives "/etc/", and "/a" gives "/" rather
        // than an empty name.
        name[path.View().copy(name, slash + 1)] = '\0';
    }
    Io::Descriptor const directory(open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems have no such operation.
    return directory && (fsync(directory.Get()) == 0 || errno == EINVAL);
}

} // namespace

namespace Io {

File::File(CString const& path, OpenMode mode)
{
    int const flags = (mode.write ? O_RDWR | O_NOFOLLOW : O_RDONLY) | (mode.create ? O_CREAT : 0) |
                      (mode.truncate ? O_TRUNC : 0);
    if (Root::Resolved const place(path); place) {
        file_ = OpenRegular(place.CStr(), flags);
    }
    if (!file_) {
        Fail(errno);
    }
}

bool File::Write(CString const& data)
{
    return Good() && (file_.WriteAll(data) || Fail(errno));
}

bool File::Close()
{
    if (file_ && !file_.Close()) {
        Fail(errno);
    }
    return Good();
}

size_t File::Fill(char* data, size_t size)
{
    ssize_t const got = TEMP_FAILURE_RETRY(read(file_.Get(), data, size));
    if (got < 0) {
        Fail(errno);
        return 0;
    }
    return static_cast<size_t>(got);
}

ConfigFile::ConfigFile(CString const& path)
{
    if (!Root::Resolve(path, path_)) {
        Fail(errno);
        return;
    }
    // Tries path_ with ".new0" to ".new15" until one can be claimed, so several writers may
    // prepare the same file at once. If none can, the errno of the last attempt is reported.
    for (unsigned writer = 0; writer < WRITERS_PER_FILE_ && !file_; ++writer) {
        if (!temporary_.Concat(path_, ".new", writer)) {
            Fail(ENOMEM);
            return;
        }
        file_ = Claim_(temporary_.CStr());
    }
    if (!file_) {
        Fail(errno);
    }
}

ConfigFile::~ConfigFile()
{
    Discard_();
}

bool ConfigFile::Write(CString const& data)
{
    if (!file_) {
        return Fail(EBADF);
    }
    for (CString rest = data; Good() && !rest.Empty();) {
        // Copies what fits and flushes a full buffer: 5000 bytes into an empty one write 4096 and
        // leave 904 for a later flush.
        size_t const taken = rest.View().copy(buffer_ + buffered_, sizeof buffer_ - buffered_);
        rest = rest.Sub(taken);
        buffered_ += taken;
        if (buffered_ == sizeof buffer_) {
            Flush_();
        }
    }
    return Good();
}

bool ConfigFile::Close()
{
    if (!file_) {
        return Good();
    }
    // The text must be on the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!Flush_() || fsync(file_.Get()) != 0 || rename(temporary_.CStr(), path_.CStr()) != 0) {
        Fail(errno);
        Discard_();
        return false;
    }
    // The lock ends here, after the rename; released earlier, the temporary name could be claimed
    // and emptied by another writer. An empty file_ also keeps the destructor from unlinking a
    // name that may be another writer's by now.
    file_.Reset();
    return SyncDirectoryOf_(path_) || Fail(errno);
}

bool ConfigFile::Flush_()
{
    return Good() && (file_.WriteAll({buffer_, std::exchange(buffered_, 0)}) || Fail(errno));
}

void ConfigFile::Discard_()
{
    if (file_) {
        // Unlinked while the lock is still held, so that the name cannot have passed to another
        // writer.
        unlink(temporary_.CStr());
        file_.Reset();
    }
}

TemporaryFile::TemporaryFile(CString const& pattern)
{
    constexpr CString MARK = "XXXXXX";

    Root::Resolved const place(pattern);
    size_t const mark = pattern.View().rfind(MARK.View());
    if (!place || mark == CString::NOT_FOUND) {
        Fail(place ? EINVAL : errno);
        return;
    }

    char name[PATH_MAX];
    std::strcpy(name, place.CStr());
    // For "/tmp/aXXXXXX.txt" the mark is at 6 and the suffix is ".txt"; mkostemps needs its
    // length, 4, to find the six characters to replace.
    CString const suffix = pattern.Sub(mark + MARK.Length());
    Descriptor const file(mkostemps(name, static_cast<int>(suffix.Length()), O_CLOEXEC));
    if (!file) {
        Fail(errno);
        return;
    }

    // Takes the last 10 characters of the real name in that example and puts them behind "/tmp/a",
    // so path_ stays in the caller's form and Delete can resolve it again.
    CString const ending = CString(name).Sub(std::strlen(name) - (pattern.Length() - mark));
    owned_ = path_.Concat(pattern.Sub(0, mark), ending);
    if (!owned_) {
        unlink(name);
        Fail(ENOMEM);
    }
}

TemporaryFile::~TemporaryFile()
{
    static_cast<void>(Delete());
}

bool TemporaryFile::Delete()
{
    // The exchange comes first, so a second call or the destructor does not delete a file that has
    // since taken the name. A file already gone counts as deleted.
    if (std::exchange(owned_, false) && !FileSystem::File::Delete(path_) && errno != ENOENT) {
        Fail(errno);
    }
    return Good();
}

void TemporaryFile::Keep()
{
    owned_ = false;
}

} // namespace Io

bool FileSystem::File::Exists(CString const& path)
{
    struct stat facts {};
    return Stat_(path, facts) && !S_ISDIR(facts.st_mode);
}

bool FileSystem::File::IsLink(CString const& path)
{
    return KindOf(path) == KindT::LINK;
}

FileSystem::File::KindT FileSystem::File::KindOf(CString const& path)
{
    Io::Root::Resolved const place(path);
    struct stat facts {};
    if (!place || lstat(place.CStr(), &facts) != 0) {
        return place && errno == ENOENT ? KindT::NONE : KindT::UNKNOWN;
    }
    return S_ISREG(facts.st_mode)   ? KindT::REGULAR
           : S_ISDIR(facts.st_mode) ? KindT::DIRECTORY
           : S_ISLNK(facts.st_mode) ? KindT::LINK
                                    : KindT::OTHER;
}

bool FileSystem::File::IsReadable(CString const& path)
{
    struct stat facts {};
    if (!StatRegular_(path, facts)) {
        return false;
    }
    Io::Root::Resolved const place(path);
    return place && faccessat(AT_FDCWD, place.CStr(), R_OK, AT_EACCESS) == 0;
}

bool FileSystem::File::Size(CString const& path, uint64_t& size)
{
    struct stat facts {};
    if (!StatRegular_(path, facts)) {
        return false;
    }
    size = static_cast<uint64_t>(facts.st_size);
    return true;
}

bool FileSystem::File::Delete(CString const& path)
{
    Io::Root::Resolved const place(path);
    return place && unlink(place.CStr()) == 0;
}

bool FileSystem::Directory::Exists(CString const& path)
{
    struct stat facts {};
    return Stat_(path, facts) && S_ISDIR(facts.st_mode);
}

bool FileSystem::Directory::Create(CString const& path)
{
    for (size_t end = 0; end != CString::NOT_FOUND;) {
        // "/a/b" makes "/a", then "/a/b": the search starts behind the last slash found, and
        // NOT_FOUND ends it with the whole path. EEXIST passes here even for a non-directory,
        // which the Exists at the end catches.
        end = path.View().find('/', end + 1);
        Io::Root::Resolved const place(path.Sub(0, end));
        if (!place || (mkdir(place.CStr(), 0755) != 0 && errno != EEXIST)) {
            return false;
        }
    }
    errno = ENOTDIR; // should something else have the name
    return Exists(path);
}
