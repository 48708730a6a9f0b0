#include "daemon/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The files may lie on a storage that anybody can prepare, and whose directories may be changed
// while we run, where a link could lead to the router's own files. So below the root no step of a
// path is taken through a link, neither a directory on the way nor the file itself, also one that
// is still to be made. Each step is opened from the one before, so that nothing is looked up twice.
class Beneath {
public:
    // With `make`, missing directories on the way are made.
    Beneath(std::string const& path, bool make)
    {
        std::filesystem::path const normal = std::filesystem::path(path).lexically_normal();
        char const* const root = getenv("ZYK_ROOT");
        if (normal.is_absolute()) {
            directory_ = Descriptor(open(root != nullptr ? root : "/", O_PATH | O_DIRECTORY));
        } else {
            directory_ = Descriptor(open(".", O_PATH | O_DIRECTORY));
        }
        std::vector<std::string> steps;
        for (std::filesystem::path const& step : normal.relative_path()) {
            steps.push_back(step.string());
        }
        if (steps.empty() || steps.back().empty() || steps.back() == "..") {
            directory_ = Descriptor();
            errno = EINVAL;
            return;
        }
        name_ = steps.back();
        steps.pop_back();
        for (std::string const& step : steps) {
            if (!directory_) {
                return;
            }
            if (step == "..") { // only where a relative path leaves the working directory
                directory_ = Descriptor(openat(directory_.Get(), "..", O_PATH | O_DIRECTORY));
                continue;
            }
            if (make && mkdirat(directory_.Get(), step.c_str(), 0777) != 0 && errno != EEXIST) {
                directory_ = Descriptor();
                return;
            }
            directory_ = Descriptor(
                openat(directory_.Get(), step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW));
        }
    }

    // The path's own file, or another in its directory. Nor is a pipe or a device in a file's place
    // taken: it could hold us up, or take what is meant for the file.
    int Open(int flags) const { return Open(name_, flags); }
    int Open(std::string const& name, int flags) const
    {
        if (!directory_) {
            return -1;
        }
        Descriptor file(openat(directory_.Get(), name.c_str(),
                               flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600));
        struct stat facts {};
        if (file && (fstat(file.Get(), &facts) != 0 || !S_ISREG(facts.st_mode))) {
            errno = EINVAL;
            return -1;
        }
        return file.Release();
    }

    // Puts the file `name` of its directory in the place of the path's own.
    [[nodiscard]] bool ReplaceWith(std::string const& name) const
    {
        return directory_ &&
               renameat(directory_.Get(), name.c_str(), directory_.Get(), name_.c_str()) == 0;
    }

    std::string const& Name() const { return name_; }

private:
    Descriptor directory_;
    std::string name_;
};

int Open_(std::string const& path, int flags, bool make = false)
{
    return Beneath(path, make).Open(flags);
}

bool Write_(std::string const& path, int flags, std::string_view text, bool make = false)
{
    Descriptor const file(Open_(path, O_WRONLY | O_CREAT | flags, make));
    return file && WriteAll(file, text);
}

} // namespace

void Check(bool succeeded, std::string const& what)
{
    if (!succeeded) {
        throw std::system_error(errno, std::generic_category(), what);
    }
}

std::string Resolve(std::string const& path)
{
    char const* const root = getenv("ZYK_ROOT");
    if (root == nullptr || !path.starts_with('/')) {
        return path;
    }
    return root + std::filesystem::path(path).lexically_normal().string();
}

std::optional<std::string> ReadFile(std::string const& path)
{
    Descriptor const file(Open_(path, O_RDONLY));
    std::string text;
    char buffer[16384];
    ssize_t length = 0;
    while ((length = read(file.Get(), buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(length));
    }
    if (length < 0) {
        return std::nullopt;
    }
    return text;
}

Table ReadTable(std::string const& path)
{
    return ParseTable(ReadFile(path).value_or(""));
}

bool WriteAll(Descriptor const& file, std::string_view text)
{
    while (!text.empty()) {
        ssize_t const length = write(file.Get(), text.data(), text.size());
        if (length <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(length));
    }
    return true;
}

bool WriteFile(std::string const& path, std::string_view text)
{
    return Write_(path, O_TRUNC, text);
}

void AppendRow(std::string const& path, Row const& row)
{
    Check(Write_(path, O_APPEND, FormatTable({row}), true), path);
}

void ReplaceTable(std::string const& path, Table const& table)
{
    // The new file and the old one are found from one open directory, so the rename cannot be led
    // elsewhere either.
    Beneath const place(path, true);
    std::string const temporary = place.Name() + ".new";
    Descriptor const file(place.Open(temporary, O_WRONLY | O_CREAT | O_TRUNC));
    Check(file && WriteAll(file, FormatTable(table)), path + ".new");
    Check(place.ReplaceWith(temporary), path);
}
