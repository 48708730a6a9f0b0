/*
 * Forks a child that drops its privileges and executes this same test program with a filter for
 * the current test, then turns the child's end into a return value. A pipe tells a failed start
 * from a failed test: the child writes errno into it only when it could not get as far as the new
 * program. The strings and pointer arrays are built before the fork, and the temporary folder is
 * removed after the child has been waited for.
 */
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Used for both ids when the system has no entry for the user.
constexpr uid_t NOBODY_ = 65534;

struct User {
    uid_t uid = NOBODY_;
    gid_t gid = NOBODY_;
};

User Nobody_()
{
    passwd const* const entry = getpwnam("nobody");
    return entry != nullptr ? User{entry->pw_uid, entry->pw_gid} : User{};
}

std::string ThisProgram_()
{
    std::error_code error;
    fs::path const path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// The folder is the child's, inside ours, which lets others pass through.
std::string MakeFolderOf_(User const& user)
{
    std::string folder = (fs::temp_directory_path() / "orlo-user-XXXXXX").string();
    // mkdtemp lets only the owner in, so without the chown the child could not use its own folder.
    if (mkdtemp(folder.data()) == nullptr || chown(folder.c_str(), user.uid, user.gid) != 0) {
        return {};
    }
    return folder;
}

} // namespace

int RunThisTestUnprivileged()
{
    testing::TestInfo const* const test = testing::UnitTest::GetInstance()->current_test_info();
    User const user = Nobody_();
    std::string const program = ThisProgram_();
    std::string const folder = MakeFolderOf_(user);
    if (test == nullptr || program.empty() || folder.empty()) {
        ADD_FAILURE() << "cannot prepare a run without privileges";
        return -1;
    }

    // Everything the child needs is made before it is forked, as it may then only call what is
    // safe after a fork of a threaded process.
    std::vector<std::string> words = {ORLO_EMULATOR};
    words.push_back(program);
    words.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
    std::vector<std::string> settings = {"TMPDIR=" + folder};
    for (char** setting = environ; *setting != nullptr; ++setting) {
        // An inherited TMPDIR is left out, as two entries of one name would leave it open which
        // one the child sees. The 7 is the length of the prefix with its equals sign.
        if (std::strncmp(*setting, "TMPDIR=", 7) != 0) {
            settings.emplace_back(*setting);
        }
    }
    std::vector<char*> arguments;
    // Pointers are taken only now that the vector is complete; growing it could move the strings
    // and leave them dangling.
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    std::vector<char*> environment;
    for (std::string& setting : settings) {
        environment.push_back(setting.data());
    }
    environment.push_back(nullptr);

    int report[2] = {-1, -1};
    // A successful exec closes the child's write end, so the parent then reads end of file instead
    // of an error number.
    if (pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe: " << std::strerror(errno);
        return -1;
    }
    pid_t const pid = fork();
    if (pid == 0) {
        // The user id goes last, because after giving up root the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0) {
            execvpe(arguments[0], arguments.data(), environment.data());
        }
        int const error = errno;
        [[maybe_unused]] ssize_t const written = write(report[1], &error, sizeof error);
        // _exit skips the exit handlers and stream buffers that were copied from the parent.
        _exit(127);
    }
    // While the parent held this end open, its read would never see the end of file.
    close(report[1]);
    int error = 0;
    bool const failed = pid > 0 && read(report[0], &error, sizeof error) == sizeof error;
    close(report[0]);
    int status = -1;
    if (pid > 0) {
        waitpid(pid, &status, 0);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    if (pid < 0 || (failed && error != EACCES)) {
        ADD_FAILURE() << "cannot run " << program << " as user " << user.uid << ": "
                      << std::strerror(pid < 0 ? errno : error);
        return -1;
    }
    // Only EACCES gets here: the user has no access to the program, which says nothing about the
    // test, so it counts as a skip with status 0.
    if (failed) {
        GTEST_MESSAGE_(("user " + std::to_string(user.uid) + " may not run " + program).c_str(),
                       testing::TestPartResult::kSkip);
        return 0;
    }
    // A child ended by a signal has no exit status and gives -1, which no passing run can give.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
