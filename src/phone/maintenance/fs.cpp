#include "phone/maintenance/fs.h"

namespace Orlo {
namespace {

constexpr CString IDENT = "Orlo::Fs";

constexpr CString FIRMWARE_VIRTUAL_FILE_ = "dect-firmware";
constexpr CString CALL_HISTORY_VIRTUAL_FILE_ = "call-history.csv";

bool IsFile_(CString const& name)
{
    return name == FIRMWARE_VIRTUAL_FILE_ || name == CALL_HISTORY_VIRTUAL_FILE_;
}

bool AppendItem_(Core::FileSystem::List& list, CString const& name)
{
    auto item = New<Core::FileSystem::ListItem>();
    return item != nullptr && item->name.Assign(name) && list.Append(std::move(item)) != nullptr;
}

} // namespace

Fs::Fs(Core::FileSystem::Repository& repository, CString const& name, CallHistory& callHistory,
       FirmwareUpdater& updater)
    : Base(repository, name), callHistory_(callHistory), updater_(updater)
{}

void Fs::Cleanup()
{
    Lock const lock(condition_);

    condition_.Wait(Time::NEVER, [this] { return !export_.open && !firmware_.open; });
    Base::Cleanup();
}

Fs::File_* Fs::Find_(CString const& name)
{
    if (!IsFile_(name)) {
        return nullptr;
    }
    return name == FIRMWARE_VIRTUAL_FILE_ ? &firmware_ : &export_;
}

ReturnT Fs::Acquire(CString const& name, Request const& request, Io::Stream*& stream)
{
    stream = nullptr;
    File_* const file = Find_(name);
    if (file == nullptr) {
        return ErrAcquireNoSuchFile_(name);
    }
    if (!request.key.Empty()) {
        return ErrAcquireUnencrypted_(name);
    }
    if (file == &export_ && request.mode.write) {
        return ErrAcquireReadOnly_(name);
    }

    {
        Lock const lock(condition_);

        condition_.Wait(Time::NEVER, [file] { return !file->open; });
        file->open = true;
    }
    if (ReturnT const opened = Open_(*file, name, request.mode); opened.Failed()) {
        Close_(*file);
        return opened;
    }
    stream = &file->stream.value();
    return StatusLog(IDENT, 0x003B03E8);
}

ReturnT Fs::Open_(File_& file, CString const& name, Io::OpenMode const& mode)
{
    bool const exporting = &file == &export_;

    Io::TemporaryFile const& cache = file.cache.emplace(exporting ? "/tmp/call-history-XXXXXX.csv"
                                                                  : "/tmp/dect-firmware-XXXXXX");
    if (!cache.Good()) {
        return StatusLog(IDENT, exporting ? 0xCFFD00A6 : 0xCFFD0078,
                         exporting ? "unable to create a DECT call history file cache: %1"
                                   : "unable to create a DECT firmware file cache: %1",
                         cache.ErrorString());
    }
    if (exporting && callHistory_.ExportToCsv(cache.Path()).Failed()) {
        return StatusLog(IDENT, 0xCFFD00B3, "unable to export a DECT call history");
    }
    file.writing = mode.write;
    return file.stream.emplace(cache.Path(), mode.write ? mode : Io::READ_ONLY).Good()
               ? ReturnT()
               : ErrAcquireFailedToOpen_(name);
}

// The temporary file goes with it, unless the updater has taken it.
void Fs::Close_(File_& file)
{
    Lock const lock(condition_);

    file.stream.reset();
    file.cache.reset();
    file.open = false;
    condition_.Broadcast();
}

ReturnT Fs::Release(CString const& name, bool complete)
{
    File_* const file = Find_(name);
    if (file == nullptr || !file->cache) {
        return ErrReleaseNoSuchFile_(name);
    }

    ReturnT result;
    if (file->writing) {
        result = CommitFirmware_(complete);
    } else if (file == &export_ && !file->cache->Delete()) {
        Log(IDENT, Level::ERROR, "unable to release a call history file: %1",
            file->cache->ErrorString());
    }
    Close_(*file);
    return result.Failed() ? result : StatusLog(IDENT, 0x003B00C8);
}

// The flashing is forced, so only a whole image may get that far.
ReturnT Fs::CommitFirmware_(bool complete)
{
    Io::TemporaryFile& cache = firmware_.cache.value();

    uint64_t size = 0;
    if (!firmware_.stream.value().Close() || !complete ||
        !FileSystem::File::Size(cache.Path(), size)) {
        return StatusLog(IDENT, 0xCFFD00E0, "firmware image is incomplete");
    }
    if (size == 0 || size > FirmwareUpdater::IMAGE_SIZE_MAX) {
        return StatusLog(IDENT, 0xCFFD00E4, "firmware image size should be in range [1..%1] Bytes",
                         FirmwareUpdater::IMAGE_SIZE_MAX);
    }
    if (updater_.Commit(cache.Path()) != FirmwareUpdater::COMMITTED) {
        return StatusLog(IDENT, 0xCFFD00E8, "unable to start a firmware update");
    }
    cache.Keep();
    return {};
}

ReturnT Fs::Erase(CString const& name)
{
    return IsFile_(name) ? StatusLog(IDENT, 0x803B0136, "\"%1\" can not be erased", name)
                         : StatusLog(IDENT, 0x803B012C, "no such file: \"%1\"", name);
}

ReturnT Fs::FileExists(CString const& name, bool& exists) const
{
    exists = IsFile_(name);
    return StatusLog(IDENT, 0x003B0190);
}

ReturnT Fs::DirectoryExists(CString const& name, bool& exists) const
{
    exists = !IsFile_(name);
    return StatusLog(IDENT, 0x003B01F4);
}

ReturnT Fs::GetList(CString const& directory, Core::FileSystem::List& list) const
{
    list.Clear();
    bool const listed =
        !directory.Empty() ||
        ((!updater_.IsReady() || AppendItem_(list, FIRMWARE_VIRTUAL_FILE_)) &&
         (!callHistory_.IsReady() || AppendItem_(list, CALL_HISTORY_VIRTUAL_FILE_)));
    return StatusLog(IDENT, listed ? 0x003B0258 : 0xCFFE0130);
}

} // namespace Orlo
