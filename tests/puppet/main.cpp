// Stands in for every process of the daemon in the module's tests: tells the ScriptedDaemon its
// arguments, and ends with the status that it is sent.

#include <cstdlib>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int count, char** words)
{
    constexpr int NO_SCRIPT = 125;

    std::string message;
    for (int i = 0; i < count; ++i) {
        message += words[i];
        message += '\0';
    }

    // Relative to the root, which may be too deep for an address.
    sockaddr_un const address{AF_UNIX, "var/run/puppet.socket"};
    char const* const root = getenv("ZYK_ROOT");
    int const control = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    unsigned char status = 0;
    if (root == nullptr || chdir(root) != 0 ||
        connect(control, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0 ||
        send(control, message.data(), message.size(), MSG_NOSIGNAL) < 0 ||
        recv(control, &status, 1, 0) != 1) {
        return NO_SCRIPT;
    }
    return status;
}
