#include "core/message.h"
#include "host/io/file.h"
#include "manager/manager.h"

namespace Orlo {
namespace {

// The history keeps a directory that it could not push, for the daemon's next start. A refused
// command must not have that effect: nobody would follow that directory's storage.
ReturnT MoveHistory_(CallHistory& history, CString const& from, CString const& to)
{
    ReturnT const result = history.SetDirectory(to);
    if (StatusScope const logOnly(nullptr); result.Failed()) {
        history.SetDirectory(from).Ignore();
    }
    return result;
}

} // namespace

ReturnT Manager::SetPhoneCadence(CString const& id, Phone::CadenceTexts const& periods)
{
    Lock const lock(mutex_);

    return Forward_(phone_.SetCadence(id, periods), Phone::CADENCE_UNCHANGED);
}

ReturnT Manager::RstPhoneCadence(CString const& id)
{
    Lock const lock(mutex_);

    return Forward_(phone_.RstCadence(id), Phone::CADENCE_ALREADY_DEFAULT);
}

ReturnT Manager::SetPhoneIntercomCadence(CString const& id)
{
    Lock const lock(mutex_);

    return Forward_(phone_.SetIntercomCadence(id), Phone::INTERCOM_UNCHANGED);
}

ReturnT Manager::RstPhoneIntercomCadence()
{
    Lock const lock(mutex_);

    return Forward_(phone_.RstIntercomCadence(), Phone::INTERCOM_ALREADY_DEFAULT);
}

ReturnT Manager::SetPhonePagingCadence(CString const& id)
{
    Lock const lock(mutex_);

    return Forward_(phone_.SetPagingCadence(id), Phone::PAGING_UNCHANGED);
}

ReturnT Manager::RstPhonePagingCadence()
{
    Lock const lock(mutex_);

    return Forward_(phone_.RstPagingCadence(), Phone::PAGING_ALREADY_DEFAULT);
}

ReturnT Manager::SetCallHistoryLength(CString const& text)
{
    Lock const lock(mutex_);

    return Forward_(callHistory_.SetLength(text), CallHistory::LENGTH_UNCHANGED);
}

ReturnT Manager::RstCallHistoryLength()
{
    Lock const lock(mutex_);

    return Forward_(callHistory_.RstLength(), CallHistory::LENGTH_ALREADY_DEFAULT);
}

ReturnT Manager::GetCallHistoryLength(uint32_t& length, ParamFilterT filter) const
{
    Lock const lock(mutex_);

    return callHistory_.GetLength(length, filter);
}

ReturnT Manager::SetCallHistoryHandsetEdit(bool on)
{
    Lock const lock(mutex_);

    ApplyIfChanged_(callHistory_.SetHandsetEdit(on), {CallHistory::HANDSET_EDIT_UNCHANGED});
    return StatusLog(IDENT, 0x09E40960, "DECT handset edit call history %1", EnabledText(on));
}

ReturnT Manager::GetCallHistoryHandsetEdit(bool& on) const
{
    Lock const lock(mutex_);

    return callHistory_.GetHandsetEdit(on);
}

// A storage is anybody's, and it may change while it is mounted. A link on a step of the directory
// or in place of a file that the daemon keeps there would lead the daemon's writes into the
// router's own files, a device node into a device, and a pipe would hold the daemon up; so the
// steps and the files are looked at whenever a daemon is to learn the directory. Until its storage
// is mounted there is nothing to look at.
ReturnT Manager::CheckCallHistoryFiles_(Core::FileSystem::Repository::Node const& node) const
{
    if (node.SystemName().Empty()) {
        return {};
    }
    for (CString const& file : CallHistory::FILES) {
        String path;
        if (!path.Concat(node.SystemName(), "/", file)) {
            return StatusLog(IDENT, 0xCFFE0D2B);
        }
        using enum ::FileSystem::File::KindT;
        auto const kind = ::FileSystem::File::KindOf(path);
        if (kind != NONE && kind != REGULAR) {
            CString const what = kind == LINK      ? "is a symbolic link"
                                 : kind == UNKNOWN ? "cannot be looked at"
                                                   : "is not a regular file";
            return StatusLog(IDENT, 0x89E40323,
                             "call history directory %1 is not used: %2 in it %3",
                             node.VirtualName(), file, what);
        }
    }
    return {};
}

// At the mount of its storage, and at each start of a daemon while it is in use. One that is
// refused is tried again at the next mount, or when it is set again.
ReturnT Manager::HandCallHistoryDirectory_()
{
    ReturnT const checked =
        repository_.Acquire(callHistoryNode_)
            ? CheckCallHistoryFiles_(callHistoryNode_)
            : StatusLog(IDENT, 0x89E418DD,
                        "call history directory %1 is not used: it is not a directory within its "
                        "storage",
                        callHistoryNode_.VirtualName());
    if (checked.Failed()) {
        repository_.Release(callHistoryNode_);
    }
    if (callHistory_.SetDirectory(callHistoryNode_.SystemName()).Failed()) {
        Log(IDENT, 0xCFFD18E2);
    }
    return checked;
}

// Only on removable storage: the journal would wear out the router's flash.
ReturnT Manager::SetCallHistoryDirectory(CString const& path)
{
    using Repository = Core::FileSystem::Repository;

    Lock const lock(mutex_);

    if (ReturnT const checked = Rpc::CheckArgument("directory", path, Rpc::ArgumentT::QUOTED);
        checked.Failed()) {
        return checked;
    }
    AutoPVector<Repository::Storage> storages;
    if (!repository_.GetStorages(storages)) {
        return StatusLog(IDENT, 0xCFFD0D11);
    }
    Repository::Node node(APPLICATION_NAME_, path);
    if (!node.Initialized()) {
        return StatusLog(IDENT, 0xCFFE0D27);
    }

    Repository::Storage const* const storage = storages.FindIf(
        [&path](Repository::Storage const& each) { return Repository::Belongs(each, path); });
    if (storage != nullptr && !storage->removable) {
        return StatusLog(IDENT, 0x89E40320, "\"%1\" references to a non-removable storage", path);
    }
    // Refused alike whether its storage is there or not.
    if (!Repository::StaysWithin(path) || (storage != nullptr && !repository_.Acquire(node))) {
        return StatusLog(IDENT, 0x89E40321, "failed to get directory info");
    }
    if (ReturnT const checked = CheckCallHistoryFiles_(node); checked.Failed()) {
        return checked;
    }
    if (storage == nullptr) {
        Log(IDENT, Level::NOTICE, "pending storage %1", path);
    }

    // While the new storage is pending the history leaves the old one, whose unmounting we would
    // no longer notice.
    ReturnT const result =
        MoveHistory_(callHistory_, callHistoryNode_.SystemName(), node.SystemName());
    if (result.Failed()) {
        return result;
    }
    if (storage != nullptr && result != CallHistory::DIRECTORY_IN_USE) {
        Apply_();
    }
    callHistoryNode_ = std::move(node);
    return StatusLog(IDENT, 0x09E40961, "set call history directory to %1", path);
}

ReturnT Manager::RstCallHistoryDirectory()
{
    Lock const lock(mutex_);

    ReturnT const result = MoveHistory_(callHistory_, callHistoryNode_.SystemName(), {});
    if (result.Failed()) {
        return result;
    }
    callHistoryNode_ = Core::FileSystem::Repository::Node(APPLICATION_NAME_);
    return StatusLog(IDENT, 0x09E40962, "call history directory reset to default");
}

ReturnT Manager::GetCallHistoryDirectory(String& path) const
{
    Lock const lock(mutex_);

    if (callHistoryNode_.VirtualName().Empty()) {
        return ReturnT(0x89E40322);
    }
    return StatusLog(IDENT, path.Assign(callHistoryNode_.VirtualName()) ? 0x0FFF0D74 : 0xCFFE0D71);
}

} // namespace Orlo
