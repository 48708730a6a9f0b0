/*
 * Makes a directory in the system's temporary folder, points the host's root at it and opens the
 * log inside; destruction closes the log and then deletes the tree. The router's paths are
 * appended to the directory's name as they stand, so they need a leading slash. The helpers that
 * tests call hold a FailingAllocation::Exempt, so that their own allocations do not count.
 */
#include "support/temporary_root.h"

#include "host/io/root.h"
#include "host/log/status.h"
#include "support/failing_allocation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr char const* LOG_ = "/var/log/messages";

} // namespace

TemporaryRoot::TemporaryRoot()
    : directory_(fs::canonical(fs::temp_directory_path()) / "orlo-XXXXXX")
{
    // mkdtemp overwrites the X's in place, so directory_ is the real path from here on.
    if (mkdtemp(directory_.data()) == nullptr) {
        throw std::runtime_error("cannot create " + directory_);
    }
    for (char const* const path : {"/etc", "/tmp", "/var/run", "/var/log"}) {
        fs::create_directories(Path(path));
    }
    // The root comes first, because LOG_ is a router's path that lies beneath it.
    if (!Io::Root::Set(directory_) || !Logger::Open(LOG_)) {
        throw std::runtime_error("cannot use " + directory_);
    }
}

TemporaryRoot::~TemporaryRoot()
{
    Logger::Close();
    std::error_code ignored;
    // The error code keeps a failed deletion from throwing out of the destructor.
    fs::remove_all(directory_, ignored);
}

std::string TemporaryRoot::Path(std::string const& path) const
{
    FailingAllocation::Exempt const exempt;
    return directory_ + path;
}

std::string TemporaryRoot::Read(std::string const& path) const
{
    FailingAllocation::Exempt const exempt;
    std::ostringstream text;
    text << std::ifstream(Path(path), std::ios::binary).rdbuf();
    return text.str();
}

void TemporaryRoot::Write(std::string const& path, std::string const& text) const
{
    FailingAllocation::Exempt const exempt;
    fs::create_directories(fs::path(Path(path)).parent_path());
    if (!(std::ofstream(Path(path), std::ios::binary) << text << std::flush)) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool TemporaryRoot::Exists(std::string const& path) const
{
    FailingAllocation::Exempt const exempt;
    // symlink_status does not follow a link, so one that points nowhere still exists.
    return fs::exists(fs::symlink_status(Path(path)));
}

std::string TemporaryRoot::Log() const
{
    FailingAllocation::Exempt const exempt;
    return Read(LOG_);
}
