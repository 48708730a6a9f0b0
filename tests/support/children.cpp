/*
 * Finds a process's children by reading the parent's id from the stat file of every process in
 * /proc.
 */
#include "support/children.h"

#include <cstring>
#include <filesystem>
#include <fstream>

std::set<pid_t> ChildrenOf(pid_t parent)
{
    std::set<pid_t> children;
    for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
        pid_t const pid = atoi(entry.path().filename().c_str());
        std::string status;
        // The program's name may itself hold blanks and parentheses, so the last one is sought;
        // the parent's id follows the one-letter state behind it.
        if (pid != 0 && std::getline(std::ifstream(entry.path() / "stat"), status) &&
            atoi(status.c_str() + status.rfind(')') + strlen(") S ")) == parent) {
            children.insert(pid);
        }
    }
    return children;
}
