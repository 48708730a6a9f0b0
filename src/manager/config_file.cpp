#include "host/io/file.h"
#include "host/values/integer.h"
#include "manager/settings.h"

namespace Orlo {
namespace {

// What handsets that only speak the basic DECT profile need of the daemon.
constexpr CString PANASONIC_KEYS_[] = {
    "max_calls=2",          "clip_12_chars_hack=1", "no_ringtone_0_hack=1",
    "clip_on_alert_hack=1", "busy_for_cong_hack=1", "hs_poll=0",
};
constexpr CString GIGASET_KEYS_[] = {
    "max_calls=2", "clip_12_chars_hack=1", "cong_for_offh_hack=1", "cnip_in_clip=1", "hs_poll=0",
};

// In the order of DECT_HANDSET_PROFILES.
constexpr StringTable PROFILE_KEYS_[] = {PANASONIC_KEYS_, GIGASET_KEYS_};
static_assert(std::size(PROFILE_KEYS_) == std::size(Manager::DECT_HANDSET_PROFILES));

} // namespace

// The old file stays unless the new one is complete.
bool Manager::CreateConfigFile_() const
{
    Io::ConfigFile file(CONFIG_FILE_);

    WriteOwnKeys_(file);
    if (sip_.WriteConfig(file).Failed() || callHistory_.WriteConfig(file).Failed() ||
        fxs_.WriteConfig(file).Failed() || phone_.WriteConfig(file).Failed() ||
        WriteHandsetProfilesToConfig_(file).Failed()) {
        return false;
    }
    for (String const& line : configExtras_) {
        file << line << Io::Endl;
    }
    if (!file.Close()) {
        return false;
    }
    sip_.OnConfigWritten();
    return true;
}

void Manager::WriteOwnKeys_(Io::OStream& out) const
{
    auto const write = [&out](CString const& key, Piece const& value) {
        out << key << value << Io::Endl;
    };
    auto const writeIfSet = [&write](CString const& key, std::optional<uint32_t> const& value) {
        if (value) {
            write(key, *value);
        }
    };

    write("app.os_version=zyks ", softwareVersion_);
    write("app.hw_version=", info_.Product());
    write("app.skip_syslog=", 0);
    write("app.input_socket=", Rpc::INPUT_SOCKET);
    write("app.server_socket=", Rpc::SERVER_SOCKET);
    write("sip.auto_init=", 0);
    write("app.hash_selects_line=", 1);
    if (dongleType_ == DongleTypeT::DECT) {
        write("app.ext_to_int=", 0);
        write("sip.dtmf_feedback=", 1);
    } else if (dongleType_ == DongleTypeT::FXS) {
        write("sip.dtmf_feedback=", 0);
    }
    write("app.backtrace=", debug_ ? 2 : 0);
    write("app.loglevel=", debug_ ? 4 : 2);
    if (debug_) {
        write("sip.loglevel=", 4);
    }

    write("dect.pincode=", BasePin_());
    writeIfSet("app.poll_interval=", handsetPollInterval_);
    writeIfSet("phone.offhook_timer=", offhookTimer_);
    writeIfSet("phone.dial_digit_timer=", dialDigitTimer_);
    write("dect.early_encryption=", int{FlagValue_(EARLY_ENCRYPTION_)});
    write("dect.encryption=", int{FlagValue_(ENCRYPTION_)});
    write("dect.repeater=", int{FlagValue_(REPEATER_)});

    write("app.postdial.key=", PostdialKey_());
    write("app.postdial.pre_timer=", NumberValue_(POSTDIAL_PRE_TIMER_));
    write("app.postdial.mid_timer=", NumberValue_(POSTDIAL_MID_TIMER_));
    write("app.postdial.post_timer=", NumberValue_(POSTDIAL_POST_TIMER_));

    write("db.pb_max=", NumberValue_(PHONEBOOK_LENGTH_));
    write("db.pb_match=", NumberValue_(PHONEBOOK_MATCH_LENGTH_));
    write("db.pb_surname_first=", int{FlagValue_(PHONEBOOK_LAST_NAME_FIRST_)});
    write("db.locale=", DECT_LOCALES[phonebookLocale_.value_or(0)]);
    write("dect.pb_editable=", int{FlagValue_(PHONEBOOK_HANDSET_EDIT_)});

    write("phone.parallel.enabled=", int{!FlagValue_(PARALLEL_CALL_DISABLE_)});
    for (size_t action = 0; action < std::size(PARALLEL_CALL_ACTIONS); ++action) {
        out << "phone.parallel." << PARALLEL_CALL_ACTIONS[action].daemonName << "="
            << ParallelCallSequence_(action) << Io::Endl;
    }
}

// The file names a handset by its slot, which is known only once the daemon has reported it.
ReturnT Manager::WriteHandsetProfilesToConfig_(Io::OStream& out) const
{
    for (auto const& [ipui, profile] : handsetProfiles_) {
        Status const* const handset = handsetStatus_.Find(ipui);
        size_t const known = IndexOf(DECT_HANDSET_PROFILES, profile);
        uint32_t index = 0;
        if (handset == nullptr || known == CString::NOT_FOUND ||
            !Integer::Parse((*handset)["index"], index) || index < 1 || index > HANDSETS_MAX_) {
            continue;
        }
        for (CString const& key : PROFILE_KEYS_[known]) {
            out << "dect.hss[" << index - 1 << "]." << key << Io::Endl;
        }
    }
    return StatusLog(IDENT, 0x0FFF1195);
}

} // namespace Orlo
