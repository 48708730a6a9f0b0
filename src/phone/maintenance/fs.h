#pragma once

#include "host/storage/base.h"
#include "phone/call_history.h"
#include "phone/maintenance/firmware_updater.h"

#include <optional>

namespace Orlo {

// Two virtual files for the router's file commands: a fresh export of the call history to read,
// and a place to write an adapter's firmware to. Each access is backed by a temporary file.
class Fs final : public Core::FileSystem::Base {
public:
    Fs(Core::FileSystem::Repository& repository, CString const& name, CallHistory& callHistory,
       FirmwareUpdater& updater);

    CString Type() const override { return "orlofs"; }
    void Cleanup() override; // waits until no file is open

    ReturnT Acquire(CString const& name, Request const& request, Io::Stream*& stream) override;
    ReturnT Release(CString const& name, bool complete) override;
    ReturnT Erase(CString const& name) override;
    ReturnT FileExists(CString const& name, bool& exists) const override;
    ReturnT DirectoryExists(CString const& name, bool& exists) const override;
    ReturnT GetList(CString const& directory, Core::FileSystem::List& list) const override;

private:
    // A file has one user at a time. The base's condition guards `open`; the rest is the user's.
    struct File_ {
        bool open = false;
        bool writing = false;
        std::optional<Io::TemporaryFile> cache;
        std::optional<Io::File> stream;
    };

    File_* Find_(CString const& name);
    ReturnT Open_(File_& file, CString const& name, Io::OpenMode const& mode);
    void Close_(File_& file);
    ReturnT CommitFirmware_(bool complete);

    CallHistory& callHistory_;
    FirmwareUpdater& updater_;
    File_ export_;
    File_ firmware_;
};

} // namespace Orlo
