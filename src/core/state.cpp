#include "core/state.h"

#include "host/io/file.h"

#include <iterator>

namespace Orlo {
namespace {

constexpr CString IDENT = "Orlo::State";

constexpr size_t DETAIL_LENGTH_MAX_ = 256;

constexpr CString DECT_STATE_MESSAGES_[] = {
    "DECT service is running",        "DECT service is disabled",
    "DECT service is starting",       "DECT service is stopping",
    "DECT service is not configured", "DECT dongle is not plugged",
    "DECT dongle is rebooting",       "DECT dongle firmware update in progress",
};

ReturnT AttachDetails_(Xml::Node const& status)
{
    // The daemon's report is a regular file that we may read; anything else in its place is none.
    if (!FileSystem::File::IsReadable(ORLO_STATE_FILE_PATH)) {
        return StatusLog(IDENT, 0xCFFD0067, "there is no state file for reading");
    }
    Io::File file(ORLO_STATE_FILE_PATH);
    if (!file.Good()) {
        return StatusLog(IDENT, 0xCFFD006E, "unable to open a temporary state file");
    }
    String line;
    while (file.ReadLine(line, DETAIL_LENGTH_MAX_)) {
        if (!status.AppendToArray("details", line)) {
            return StatusLog(IDENT, 0xCFFE0079);
        }
    }
    if (!file.Good()) {
        return StatusLog(IDENT, 0xCFFD007B, "unable to read the state file: %1",
                         file.ErrorString());
    }
    FileSystem::File::Delete(ORLO_STATE_FILE_PATH);
    return StatusLog(IDENT, 0x0FFF007F);
}

} // namespace

CString State::GetFilePath()
{
    CString const directory = ORLO_STATE_FILE_PATH.Sub(0, ORLO_STATE_FILE_PATH.FindLast('/'));
    return FileSystem::Directory::Exists(directory) ? ORLO_STATE_FILE_PATH : CString::Nil();
}

ReturnT State::AttachTo(Xml::Node const& node, DectStateT state)
{
    auto const index = static_cast<size_t>(state);
    if (index >= std::size(DECT_STATE_MESSAGES_)) {
        return StatusLog(IDENT, 0xCFFD004D, "unknown DECT state");
    }
    Xml::Node const status = node.AppendElement("status");
    if (!status) {
        return StatusLog(IDENT, 0xCFFE0054);
    }
    if (!status.AppendElement("state", DECT_STATE_MESSAGES_[index])) {
        return StatusLog(IDENT, 0xCFFE005C);
    }
    return state == DectStateT::RUNNING ? AttachDetails_(status) : StatusLog(IDENT, 0x0FFF0062);
}

} // namespace Orlo
