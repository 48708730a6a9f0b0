#pragma once

#include "host/io/descriptor.h"
#include "host/io/stream.h"

#include <cstdint>

// Absolute paths are the router's and lie below the root directory (root.h); relative ones stay
// relative to the working directory. Files are created with mode 0600.
namespace Io {

struct OpenMode {
    bool write = false; // as well as read
    bool create = false;
    bool truncate = false;
};

constexpr OpenMode READ_ONLY = {};
constexpr OpenMode OVERWRITE = {.write = true, .create = true, .truncate = true};

// A regular file. Anything else fails to open, without blocking, and writing follows no link.
// Writes are not buffered: what Write accepted is in the file.
class File final : public Stream {
public:
    explicit File(CString const& path, OpenMode mode = READ_ONLY);

    bool Write(CString const& data) override;
    [[nodiscard]] bool Close(); // false after any error

private:
    size_t Fill(char* data, size_t size) override;

    Descriptor file_;
};

// Replaces a file as a whole or not at all: the text goes to a temporary file, which Close syncs
// and renames. Without a successful Close the old file stays.
class ConfigFile final : public OStream {
public:
    explicit ConfigFile(CString const& path);
    ~ConfigFile() override;

    bool Write(CString const& data) override;
    [[nodiscard]] bool Close();

private:
    bool Flush_();
    void Discard_();

    String path_;      // on this machine, like temporary_
    String temporary_; // ours for as long as file_ is open
    Descriptor file_;
    char buffer_[4096];
    size_t buffered_ = 0;
};

// An empty file with a name of its own, deleted at the end of its scope.
class TemporaryFile final : public Stateful {
public:
    explicit TemporaryFile(CString const& pattern); // its last "XXXXXX" is replaced
    ~TemporaryFile() override;

    CString Path() const { return path_; }
    [[nodiscard]] bool Delete(); // now, for a caller that wants to know
    void Keep();                 // somebody else will delete it

private:
    String path_;
    bool owned_ = false;
};

} // namespace Io

// These allocate nothing, and leave the reason for a failure in errno.
namespace FileSystem::File {

bool Exists(CString const& path); // as anything but a directory
bool IsLink(CString const& path); // the name itself, also when it leads nowhere

// What the name itself is, without following a link. UNKNOWN when that cannot be told, other than
// for a name that is not there.
enum class KindT { NONE, REGULAR, DIRECTORY, LINK, OTHER, UNKNOWN };
KindT KindOf(CString const& path);
bool IsReadable(CString const& path); // a regular file that Io::File may open for reading
[[nodiscard]] bool Size(CString const& path, uint64_t& size);
bool Delete(CString const& path);

} // namespace FileSystem::File

namespace FileSystem::Directory {

bool Exists(CString const& path);
[[nodiscard]] bool Create(CString const& path); // with its parents; fine when it exists

} // namespace FileSystem::Directory
