#include "daemon/files.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>

namespace {

// The files may lie on a storage that anybody can prepare, where a link could lead to the router's
// own files. A link in the last step is refused, also by a file that is still to be made.
int Open_(std::string const& path, int flags)
{
    return open(Resolve(path).c_str(), flags | O_NOFOLLOW, 0600);
}

bool Write_(std::string const& path, int flags, std::string_view text)
{
    Descriptor const file(Open_(path, O_WRONLY | O_CREAT | flags));
    return file && WriteAll(file, text);
}

void MakeDirectoryOf_(std::string const& path)
{
    std::filesystem::create_directories(std::filesystem::absolute(Resolve(path)).parent_path());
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
    MakeDirectoryOf_(path);
    Check(Write_(path, O_APPEND, FormatTable({row})), path);
}

void ReplaceTable(std::string const& path, Table const& table)
{
    MakeDirectoryOf_(path);
    std::string const temporary = path + ".new";
    Check(WriteFile(temporary, FormatTable(table)), temporary);
    Check(rename(Resolve(temporary).c_str(), Resolve(path).c_str()) == 0, path);
}
