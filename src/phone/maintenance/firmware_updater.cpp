/*
 * Updates the firmware of the plugged adapter, either from an uploaded image or from one fetched
 * from the cloud. Commit takes an upload, while a fatal version complaint in the daemon's feedback
 * leads to a cloud path built from the required version. Both end in Schedule_, which stores a
 * single job and queues OnApply_ to run after a delay. OnApply_ takes the job, releases the lock
 * for the long download and flashing, then takes it again to record the outcome. The flag
 * inProgress_ spans that whole time and keeps a second job out.
 */
#include "phone/maintenance/firmware_updater.h"

#include "core/dispatch.h"
#include "core/program.h"
#include "host/io/file.h"
#include "host/process/process.h"

#include <algorithm>

namespace Orlo {

// Where the cloud keeps the images of one adapter.
struct FirmwareUpdater::Source_ {
    // The cloud path is prefix, version and suffix joined: "download/BR-5211/br5211-", "1.2" and
    // ".bin" give "download/BR-5211/br5211-1.2.bin".
    CString prefix;
    CString suffix;
    // Time between accepting the job and running it.
    Time::Span delay;
    // Status code to log when a complaint arrives while another update is in progress.
    uint32_t busy;
};

namespace {

constexpr CString IDENT = FirmwareUpdater::IDENT;
constexpr uint32_t IMAGE_SIZE_MAX = FirmwareUpdater::IMAGE_SIZE_MAX;

constexpr CString CONFIG_FILE_ = "/var/run/orlo-updater.conf";
// One fixed path is enough, because inProgress_ admits one job at a time.
constexpr CString DOWNLOAD_FILE_ = "/var/run/orlo-cloud.fwu";
constexpr char const* IN_PROGRESS_ = "firmware update in progress";

constexpr Time::Span DOWNLOAD_TIMEOUT_ = 30000ms;
constexpr Time::Span DECT_SETTLING_TIME_ = 7500ms; // after the daemon has let go of the adapter
constexpr Time::Span FLASH_TIMEOUT_ = 120000ms;
// Failed runs in a row, other than for a missing connection, until the cloud is reported as
// failed.
constexpr unsigned NETWORK_ERRORS_MAX_ = 3;

// Download_ returns this code and OnApply_ compares against it, to tell a missing connection from
// failures that are counted.
constexpr ReturnT NO_INTERNET_{0x89E70084};

// The version comes from the adapter, and becomes part of a path.
bool IsPlainVersion_(CString const& version)
{
    // Single dots are needed in versions, so ".." is excluded separately. A slash fails the
    // character test. Thus "1.02-b" passes, while "1..2", "a/b" and an empty text do not.
    return !version.Empty() && !version.Contains("..") &&
           std::all_of(version.begin(), version.end(), [](char c) {
               return IsAlphanumeric(c) || c == '.' || c == '_' || c == '-';
           });
}

ReturnT TooLarge_(uint64_t size)
{
    return StatusLog(IDENT, 0x89E70086,
                     "firmware image is too large, %1 Bytes exceeds maximum %2 Bytes", size,
                     IMAGE_SIZE_MAX);
}

// Fetches the image into DOWNLOAD_FILE_. A failure may leave a partial file there, which OnApply_
// removes through DeleteImage_.
ReturnT Download_(Core::Qovi const& qovi, CString const& cloudPath)
{
    Core::Qovi::Reply reply;
    ReturnT const called = qovi.Call(cloudPath, DOWNLOAD_TIMEOUT_, reply);
    if (called == Core::Qovi::NO_CONNECTION) {
        return StatusLog(IDENT, NO_INTERNET_.Code(), "no internet connection");
    }
    if (called.Failed()) {
        return StatusLog(IDENT, 0x89E70085, "QOVI request failed (%1)", reply.number);
    }
    // An announced size that is too large is refused before the file is opened. The size can be
    // missing, so the loop below counts for itself as well.
    if (reply.size && *reply.size > IMAGE_SIZE_MAX) {
        return TooLarge_(*reply.size);
    }

    Io::File file(DOWNLOAD_FILE_, Io::OVERWRITE);
    // Compared with the announced size at the end. If none was announced, value_or makes that
    // comparison hold, and only a read error or an empty body can still reject the image.
    uint64_t received = 0;
    char piece[4096];
    while (file.Good()) {
        size_t const length = reply.body->Read(piece, sizeof piece);
        if (length == 0) {
            break;
        }
        received += length;
        // Checked before the piece is written, so the file does not grow beyond the limit.
        if (received > IMAGE_SIZE_MAX) {
            return TooLarge_(received);
        }
        file.Write({piece, length});
    }
    if (!file.Close()) {
        return StatusLog(IDENT, 0xCFFD008D, "failed to close FWU file");
    }

    // The run is forced, so the adapter would take half an image as well.
    if (!reply.body->Good() || received == 0 || received != reply.size.value_or(received)) {
        return StatusLog(IDENT, 0xCFFD0084, "failed to download FWU file");
    }
    return {};
}

// `devicePath` is the serial port of an FXS adapter's bootloader, and empty for a DECT adapter.
ReturnT Flash_(CString const& image, CString const& devicePath)
{
    Io::Process process("Orlo updater", BINARY_);
    if (!process.SetArguments(
            {"--config", CONFIG_FILE_, "--notify", Rpc::FEEDBACK, "--update", image, "--force"}) ||
        (!devicePath.Empty() &&
         !(process.PushArgument("--device") && process.PushArgument(devicePath)))) {
        return StatusLog(IDENT, 0xCFFD00A1);
    }

    // Only a DECT adapter needs the wait; with a device path the sleep is skipped. A sleep that is
    // cut short starts no process and is reported as an interruption, just like an interrupted
    // run.
    bool const settled = !devicePath.Empty() || Time::Sleep(DECT_SETTLING_TIME_);
    auto const outcome =
        settled ? process.Execute(FLASH_TIMEOUT_) : Io::Process::Outcome{.interrupted = true};
    if (outcome.interrupted) {
        return StatusLog(IDENT, 0xCFFD00C0, "FWU process interrupted");
    }
    if (outcome.timedOut) {
        return StatusLog(IDENT, 0xCFFD00C5, "FWU process timed out");
    }
    if (outcome.exitCode != 0) {
        return StatusLog(IDENT, 0xCFFD00D4, "FWU process exited (code: %1)", outcome.exitCode);
    }
    return StatusLog(IDENT, 0x0FFF00D8);
}

ReturnT Apply_(Core::Qovi const& qovi, CString const& imagePath, CString const& cloudPath,
               CString const& devicePath)
{
    // An uploaded image wins and needs no network. The cloud path is used only when there is no
    // upload.
    if (!imagePath.Empty()) {
        return Flash_(imagePath, devicePath);
    }
    ReturnT const downloaded = Download_(qovi, cloudPath);
    return downloaded.Failed() ? downloaded : Flash_(DOWNLOAD_FILE_, devicePath);
}

void DeleteImage_(CString const& imagePath)
{
    // An empty path stands for the downloaded image, so callers must not pass one unless the
    // download is theirs to delete.
    FileSystem::File::Delete(imagePath.Empty() ? DOWNLOAD_FILE_ : imagePath);
}

} // namespace

FirmwareUpdater::FirmwareUpdater(Core::Qovi const& qovi, Manager& manager)
    : FeedbackListener(&mutex_),
      qovi_(qovi),
      manager_(manager),
      apply_("Orlo::FirmwareUpdater::Apply", queue_, mutex_, *this, &FirmwareUpdater::OnApply_)
{
    // Held to the end of the constructor, so handlers bound to this mutex wait until the setup is
    // finished.
    Lock const lock(mutex_);

    Event::Handler const handlers[] = {
        Event::Bind<&FirmwareUpdater::OnDbKey_>(*this, mutex_),
        Event::Bind<&FirmwareUpdater::OnIpWan_>(*this, mutex_),
    };
    // Each step is tried only if the one before it succeeded, and initialized_ becomes true only
    // after all three.
    if (!queue_.Initialized()) {
        Log(IDENT, 0xCFFD00F5);
    } else if (!Event::SubscribeAll(IDENT, handlers)) {
        Log(IDENT, 0xCFFD00FB);
    } else if (!FeedbackListener::Register(Rpc::FEEDBACK)) {
        Log(IDENT, 0xCFFD00FF);
    } else {
        initialized_ = true;
    }
}

FirmwareUpdater::~FirmwareUpdater()
{
    {
        // The sources of new jobs are shut off before the queued one is cancelled, so nothing can
        // schedule another in between. The inner block then releases the lock ahead of the stop
        // below.
        Lock const lock(mutex_);

        FeedbackListener::Unregister();
        Event::Unsubscribe(IDENT);
        apply_.Cancel();
    }
    queue_.Stop(); // a run needs the lock to end

    // OnApply_ empties job_ when it starts and deletes its own image, so a path still found here
    // belongs to a job that did not run.
    if (!job_.imagePath.Empty()) {
        DeleteImage_(job_.imagePath); // an upload whose turn never came
    }
}

bool FirmwareUpdater::IsReady() const
{
    Lock const lock(mutex_);

    return dectPlugged_ && !inProgress_;
}

// On COMMITTED the updater takes over the image file and deletes it after the run. On any other
// result the file is left alone and remains the caller's.
ReturnT FirmwareUpdater::Commit(CString const& imagePath)
{
    Lock const lock(mutex_);

    if (inProgress_) {
        return StatusLog(IDENT, 0x49E70001, IN_PROGRESS_);
    }
    if (imagePath.Empty()) {
        return StatusLog(IDENT, 0xCFFD004F);
    }
    Job_ job;
    if (!job.imagePath.Assign(imagePath)) {
        return StatusLog(IDENT, 0xCFFE0130);
    }
    Schedule_(std::move(job), 200ms);
    return COMMITTED;
}

// The caller must hold the mutex and have seen inProgress_ false, otherwise a waiting job would be
// overwritten and its image left behind. OnApply_ clears the flag again.
void FirmwareUpdater::Schedule_(Job_ job, Time::Span delay)
{
    job_ = std::move(job);
    inProgress_ = true;
    apply_.Enqueue(delay);
}

unsigned FirmwareUpdater::StartDectFirmwareUpdate(Feedback const& report)
{
    Log(IDENT, Level::NOTICE,
        "Dongle (%1) firmware not compatible, current version %2, required %3, updating from the "
        "cloud",
        report["dongle"], report["found"], report["required"]);
    return StartDownload_({"download/udect_ra/FpCvm493_v", ".fwu", 200ms, 0xCFFD014C},
                          report["required"]);
}

// The daemon cannot tell the models apart, so it names a version for each.
unsigned FirmwareUpdater::StartFxsFirmwareUpdate(Feedback const& report)
{
    static constexpr struct {
        CString name;
        CString field;
        CString prefix;
    } MODELS[] = {
        {"BR-5210", "required_br5210", "download/BR-5210/EFM32HG310_"},
        {"BR-5211", "required_br5211", "download/BR-5211/br5211-"},
        {"HB-5211", "required_hb5211", "download/HB-5211/hb5211-"},
    };

    String plugged;
    if (!manager_.GetDongleModelName(plugged)) {
        Log(IDENT, 0xCFFE01B0);
        return FAULT;
    }
    for (auto const& [name, field, prefix] : MODELS) {
        // For a plugged "BR-5211" only "required_br5211" counts. If that field is empty, or the
        // model is not in the table, the loop ends without a download and the complaint is just
        // logged.
        if (name == plugged && !report[field].Empty()) {
            Log(IDENT, Level::NOTICE,
                "Dongle (%1) firmware not compatible, required %2, updating from the cloud",
                report["dongle"], report[field]);
            return StartDownload_({prefix, ".bin", 1000ms, 0xCFFD0174}, report[field]);
        }
    }
    Log(IDENT, Level::NOTICE,
        "Firmware not compatible for FXS dongle, dongle reported: %1, current version reported: "
        "%2, required version for BR-5210: %3, required version for BR-5211: %4, "
        "required version for HB-5211: %5",
        report["dongle"], report["found"], report[MODELS[0].field], report[MODELS[1].field],
        report[MODELS[2].field]);
    return HANDLED;
}

// Common end of both complaint paths. A running update or an unusable version still returns
// HANDLED; only a failure to build the path returns FAULT.
unsigned FirmwareUpdater::StartDownload_(Source_ const& source, CString const& version)
{
    if (inProgress_) {
        Log(IDENT, source.busy, IN_PROGRESS_);
        return HANDLED;
    }
    if (!IsPlainVersion_(version)) {
        Log(IDENT, Level::WARNING, "invalid required firmware version: \"%1\"", version);
        return HANDLED;
    }
    Job_ job;
    if (!job.cloudPath.Concat(source.prefix, version, source.suffix)) {
        Log(IDENT, 0xCFFE0156);
        return FAULT;
    }
    Log(IDENT, Level::INFORMATION, "downloading %1", version);
    Schedule_(std::move(job), source.delay);
    return HANDLED;
}

// A complaint that names no image we can fetch, or that comes while an update runs, is the
// daemon's news and is only logged. FAULT is kept for our own failures, which the host reports.
unsigned FirmwareUpdater::OnFeedback(Feedback const& feedback)
{
    static constexpr Route<FirmwareUpdater> ROUTES[] = {
        {"event", "system", "init", &FirmwareUpdater::OnInit_},
        {"event", "system", "fwu", &FirmwareUpdater::OnProgress_},
        {"error", "severity", "fatal", &FirmwareUpdater::OnFatal_},
    };
    return Dispatch(*this, ROUTES, feedback);
}

unsigned FirmwareUpdater::OnInit_(Feedback const& feedback)
{
    // A daemon that reports itself stopped begins a new count of failures.
    if (feedback["status"] == "stopped") {
        networkErrors_ = 0;
    }
    return HANDLED;
}

unsigned FirmwareUpdater::OnProgress_(Feedback const& feedback)
{
    Log(IDENT, Level::INFORMATION, "firmware update %1", feedback["status"]);
    return HANDLED;
}

unsigned FirmwareUpdater::OnFatal_(Feedback const& feedback)
{
    // Of all fatal errors, only a wrong firmware version found during "init" can be cured by an
    // update.
    if (feedback["system"] != "init" || feedback["description"] != "wrong_dongle_fw_version") {
        return HANDLED;
    }
    if (feedback["dongle"] == "dect") {
        return StartDectFirmwareUpdate(feedback);
    }
    if (feedback["dongle"] == "fxs") {
        return StartFxsFirmwareUpdate(feedback);
    }
    Log(IDENT, Level::NOTICE,
        "Firmware not compatible for unknown dongle type, dongle reported: %1, current version "
        "reported: %2",
        feedback["dongle"], feedback["found"]);
    return HANDLED;
}

void FirmwareUpdater::OnDbKey_(Event::DbKey const& event)
{
    if (event.name == "DEBUG") {
        // Only the value 1 turns debugging on, whereas any non-zero value below counts as plugged.
        // Keys with other names are ignored.
        debug_ = event.value == 1;
    } else if (event.name == "DECT_PLUGGED") {
        dectPlugged_ = event.value != 0;
    }
}

// What failed over the last connection says nothing about this one.
void FirmwareUpdater::OnIpWan_(Event::IpWan const& /*event*/)
{
    networkErrors_ = 0;
}

ReturnT FirmwareUpdater::OnApply_()
{
    // Moving the job out leaves job_ empty, so the destructor will not delete an image that this
    // run is using. The job and debug_ are both read before the lock is released.
    Job_ const job = std::exchange(job_, {});
    bool const configured = WriteMaintenanceConfig(CONFIG_FILE_, debug_);

    // The download may take 30 s and the flashing 120 s. Without the lock held, IsReady and Commit
    // can answer meanwhile, and inProgress_ keeps them from starting a second run.
    Unlock const unlock(mutex_);
    Manager::FirmwareUpdateGuard guard(manager_);
    // Stays empty for a DECT adapter, which is how Flash_ tells the two kinds apart. A false
    // result means that the lookup itself failed.
    String devicePath;
    ReturnT const result = !configured ? StatusLog(IDENT, 0xCFFD0202)
                           : !manager_.GetFxsDevicePath(devicePath)
                               ? StatusLog(IDENT, 0xCFFE0210)
                               : Apply_(qovi_, job.imagePath, job.cloudPath, devicePath);
    // Done whatever the result. For a cloud job the path is empty, which removes the downloaded
    // file, complete or not.
    DeleteImage_(job.imagePath);

    // Every failure brings the daemon back, whose complaint starts the next try. An FXS adapter is
    // complained of only once, so we must be ready to hear it before the guard ends.
    Lock const lock(mutex_);
    // Locals are destroyed in reverse order, so the inner lock is released first and the guard
    // ends after it, with this flag already cleared.
    inProgress_ = false;
    if (result == NO_INTERNET_) {
        guard.SetCloudFail();
    } else if (result.Failed()) {
        guard.SetNetworkError();
        // The first two failures in a row report a network error only; the third and later ones
        // report the cloud as failed too. A missing connection reports that at once and leaves the
        // count alone.
        if (++networkErrors_ >= NETWORK_ERRORS_MAX_) {
            guard.SetCloudFail();
        }
    } else {
        networkErrors_ = 0;
    }
    // This is the status of the task, not of the update, whose outcome has already gone to the
    // guard.
    return StatusLog(IDENT, 0x0FFF0224);
}

} // namespace Orlo
