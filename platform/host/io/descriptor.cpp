/*
 * Keeps a descriptor number that is closed on reassignment or destruction, with -1 for none, and
 * opens regular files. Moves and Close swap -1 into the source before the number goes on, so that
 * it is closed once.
 */
#include "host/io/descriptor.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Io {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    Reset(std::exchange(other.number_, -1));
    return *this;
}

void Descriptor::Reset(int number)
{
    if (number_ >= 0) {
        int const error = errno;
        close(number_);
        errno = error;
    }
    number_ = number;
}

bool Descriptor::WriteAll(CString const& data) const
{
    for (CString rest = data; !rest.Empty();) {
        ssize_t const written = write(number_, rest.Data(), rest.Length());
        if (written >= 0) {
            rest = rest.Sub(static_cast<size_t>(written));
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool Descriptor::Close()
{
    return close(std::exchange(number_, -1)) == 0;
}

Descriptor OpenRegular(char const* path, int flags)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end; the type is checked
    // afterwards, on the opened file itself.
    Descriptor file(open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    struct stat facts {};
    if (!file || fstat(file.Get(), &facts) != 0) {
        return {};
    }
    if (!S_ISREG(facts.st_mode)) {
        errno = S_ISDIR(facts.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    return file;
}

} // namespace Io
