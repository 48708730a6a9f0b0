/*
 * Manages what the user has set for each DECT handset and keeps it in step with the adapter. Three
 * maps keyed by IPUI work together: handsetInfos_ holds the user's settings, handsetProfiles_ the
 * profiles, and handsetStatus_ what the daemon has reported. Setters change the settings and push
 * them through PushToHandsets_, which needs a ready daemon and an entry in both the first and the
 * last map. When the daemon has started, InitDect_ pushes everything and removes handsets that
 * only one side knows, or InitFxs_ takes over if the adapter is an FXS one.
 */
#include "core/message.h"
#include "manager/settings.h"

// The settings of DECT handsets. Their profiles aside, they reach the daemon only as commands: when
// they change, and all of them whenever it has started.
namespace Orlo {

// Describes one yes/no setting of a handset, so that a single setter, getter and push serve all
// three. The codes are kept per flag because each reports its own success and its own unknown
// handset.
struct Manager::HandsetFlag_ {
    // Its result decides whether the daemon is told: SetHandsetFlag_ pushes only on true.
    bool (HandsetInfo::*set)(bool);
    bool (HandsetInfo::*get)() const;
    // Ends in a space, since the handset's identifier is appended directly.
    CString command; // the daemon's flag is the opposite of ours
    Message changed; // gets one of the words, and the IPUI
    char const* onWord;
    char const* offWord;
    uint32_t pushed, setUnknown, getUnknown, read;
};

// clang-format off
constexpr Manager::HandsetFlag_ Manager::CONTINUOUS_RING_ = {
    &HandsetInfo::SetContinuousRing, &HandsetInfo::GetContinuousRing, "set_hs_cadence ",
    {0x09E404B3, "%1 continuous ring"}, "set", "disabled",
    0x09E4089C, 0x89E401F8, 0x89E401F9, 0x09E404B4};
constexpr Manager::HandsetFlag_ Manager::DENY_INTERCEPTION_ = {
    &HandsetInfo::SetDenyInterception, &HandsetInfo::GetDenyInterception, "set_hs_interceptable ",
    {0x09E40514, "%1 %2 handset call interception"}, "disabled", "enabled",
    0x09E4089D, 0x89E40258, 0x89E40259, 0x09E40515};
constexpr Manager::HandsetFlag_ Manager::DENY_PICKUP_ = {
    &HandsetInfo::SetDenyPickup, &HandsetInfo::GetDenyPickup, "set_hs_pickupable ",
    {0x09E40516, "%1 %2 handset to pickup"}, "disabled", "enabled",
    0x09E4089E, 0x89E4025A, 0x89E4025B, 0x09E40517};
// clang-format on

namespace {

ReturnT NoSuchHandset_(uint32_t code, CString const& ipui)
{
    return StatusLog(Manager::IDENT, code, "no such handset: %1", ipui);
}

// Without a serial nothing tells another adapter from a lost message, and forgetting the user's
// handsets cannot be undone. One that could not be saved is as good as none: with it the adapter
// would be new at every start, and its handsets forgotten each time.
bool IsSerialKnown_(CString const& serial, CString const& setting)
{
    if (serial.Empty()) {
        Log(Manager::IDENT, Level::WARNING, "ORLO has not reported the dongle serial");
        return false;
    }
    return IsSavable(setting, {{"serial", serial}});
}

} // namespace

bool IsSavable(CString const& path, std::initializer_list<::Command::Step::Value> values)
{
    // The check covers the whole setting line with its values filled in, not just the reported
    // value. Callers drop the value on false, so nothing is kept that could not be written back.
    if (::Command::FitsWhenSaved(path, values)) {
        return true;
    }
    Log(Manager::IDENT, Level::WARNING,
        "ORLO has reported a value of \"%1\" that would be longer than %2 bytes once saved, and "
        "it is not kept",
        path, ::Command::Line::MAX_LENGTH);
    return false;
}

// Handsets and FXS ports share the names in a phone mask.
bool Manager::IsValidIpui_(CString const& ipui)
{
    return !ipui.Empty() && !Fxs::IsPortId(ipui);
}

ReturnT Manager::CreateHandsetInfo(CString const& ipui)
{
    Lock const lock(mutex_);

    if (!IsValidIpui_(ipui)) {
        return StatusLog(IDENT, 0x89E40133, "handset ipui not valid");
    }
    // An existing entry is left alone, so creating a handset twice does not lose its name or
    // flags.
    if (handsetInfos_.Has(ipui)) {
        return StatusLog(IDENT, 0x09E403E9);
    }
    if (handsetInfos_.Insert(ipui) == nullptr) {
        return StatusLog(IDENT, 0xCFFE0860);
    }
    return StatusLog(IDENT, 0x09E403E8, "handset info \"%1\" created", ipui);
}

ReturnT Manager::DeleteHandsetInfo(CString const& ipui)
{
    Lock const lock(mutex_);

    if (!handsetInfos_.Has(ipui)) {
        return StatusLog(IDENT, 0x89E40190, "handset %1 info not found", ipui);
    }
    {
        // What the daemon does not hear now, it hears when it next starts.
        StatusScope const logOnly(nullptr);
        // A failure can be ignored because InitDect_ sends a delete for each reported handset that
        // has no entry in handsetInfos_, and this entry is removed below.
        HandsetDelete(ipui).Ignore();
        ForgetHandset_(ipui);
    }
    handsetInfos_.Remove(ipui);
    return StatusLog(IDENT, 0x09E403EA, "deleted handset %1 info", ipui);
}

// Goes with the removal of its record, or the next handset in its slot would inherit its lines.
void Manager::ForgetHandset_(CString const& ipui)
{
    handsetProfiles_.Remove(ipui);
    sip_.ClrHandset(ipui).Ignore();
}

bool Manager::GetHandsetIpui(StringVector& ipuis) const
{
    Lock const lock(mutex_);

    for (auto const& handset : handsetInfos_) {
        if (!Succeeded(ipuis.Append(handset.key), IDENT, 0xCFFE0A50)) {
            return false;
        }
    }
    return true;
}

// Lists handsets the daemon has reported, while GetHandsetIpui lists those the user has settings
// for. Records without an id are skipped, and on false the list may be partial.
bool Manager::GetHandsetIds(StringVector& ids) const
{
    Lock const lock(mutex_);

    ids.Clear();
    for (auto const& [ipui, handset] : handsetStatus_) {
        if (!handset["id"].Empty() && !Succeeded(ids.Append(handset["id"]), IDENT, 0xCFFE0A64)) {
            return false;
        }
    }
    return true;
}

// Calls `push` with the daemon's name of a handset and the user's settings, where both exist.
template <class Push>
ReturnT Manager::PushToHandsets_(CString const& ipui, uint32_t done, Push push)
{
    // Not being ready counts as success: the setting is already stored, and InitDect_ pushes all
    // of them once the daemon has started.
    if (!ready_) {
        return ReturnT(done);
    }
    for (auto const& [key, handset] : handsetStatus_) {
        HandsetInfo const* const info = handsetInfos_.Find(key);
        // An empty IPUI means all handsets. The first command that fails ends the loop, and the
        // handsets after it are not told.
        if (info == nullptr || (!ipui.Empty() && key != ipui)) {
            continue;
        }
        if (ReturnT const sent = push(handset["identifier"], *info); sent.Failed()) {
            return sent;
        }
    }
    return ReturnT(done);
}

ReturnT Manager::ApplyHandsetName_(CString const& ipui)
{
    return PushToHandsets_(ipui, 0x09E4089B, [this](CString const& hs, HandsetInfo const& info) {
        // For slot 3 and the name Kitchen this sends set_hs_name hs3 "Kitchen". The name stands
        // between quotes, which is why SetHandsetInfoName checks it as a quoted argument first.
        return Send_({"set_hs_name ", hs, " \"", info.GetNameOrNil(), "\""}, 0xCFFE1300);
    });
}

ReturnT Manager::ApplyHandsetFlag_(HandsetFlag_ const& flag, CString const& ipui)
{
    return PushToHandsets_(ipui, flag.pushed, [&](CString const& hs, HandsetInfo const& info) {
        // Sends the inverse of our flag: continuous ring on for slot 3 becomes "set_hs_cadence hs3
        // 0", and off becomes "set_hs_cadence hs3 1".
        return Send_({flag.command, hs, (info.*flag.get)() ? " 0" : " 1"}, 0xCFFE1330);
    });
}

ReturnT Manager::SetHandsetInfoName(CString const& ipui, CString const& name)
{
    Lock const lock(mutex_);

    HandsetInfo* const info = handsetInfos_.Find(ipui);
    if (info == nullptr) {
        return NoSuchHandset_(0x89E401F4, ipui);
    }
    if (!HandsetInfo::FitsAsName(name)) {
        return StatusLog(IDENT, 0x89E401F5, "handset info name length should be in range [%1..%2]",
                         HandsetInfo::NAME_LENGTH_MIN, HandsetInfo::NAME_LENGTH_MAX);
    }
    if (ReturnT const checked = Rpc::CheckArgument("handset name", name, Rpc::ArgumentT::QUOTED);
        checked.Failed()) {
        return checked;
    }
    // Both checks come before this, so a refused name leaves the old one in place. The push below
    // reads the name from this entry and therefore has to follow it.
    if (!info->SetName(name)) {
        return StatusLog(IDENT, 0xCFFE0900);
    }
    if (ReturnT const pushed = ApplyHandsetName_(ipui); pushed.Failed()) {
        return pushed;
    }
    // The status record is brought up to date only after the push has succeeded. A handset that
    // the daemon has not reported has no record, and that is no error.
    if (Status* const handset = handsetStatus_.Find(ipui);
        handset != nullptr && !handset->UpdateStatus("name", name)) {
        return StatusLog(IDENT, 0xCFFE0910);
    }
    return StatusLog(IDENT, 0x09E404B0, "set handset info name");
}

ReturnT Manager::RstHandsetInfoName(CString const& ipui)
{
    Lock const lock(mutex_);

    HandsetInfo* const info = handsetInfos_.Find(ipui);
    if (info == nullptr) {
        return NoSuchHandset_(0x89E401F6, ipui);
    }
    info->RstName();
    ReturnT const pushed = ApplyHandsetName_(ipui);
    return pushed.Failed() ? pushed : StatusLog(IDENT, 0x09E404B1, "reset handset info name");
}

ReturnT Manager::GetHandsetInfoName(CString const& ipui, String& name, bool& set) const
{
    Lock const lock(mutex_);

    HandsetInfo const* const info = handsetInfos_.Find(ipui);
    if (info == nullptr) {
        return NoSuchHandset_(0x89E401F7, ipui);
    }
    set = info->HasName();
    // The name is written only if one is set; otherwise the caller's string stays as it was and
    // the call still succeeds.
    return StatusLog(IDENT, !set || name.Assign(info->GetNameOrNil()) ? 0x09E404B2 : 0xCFFE0940);
}

ReturnT Manager::SetHandsetFlag_(HandsetFlag_ const& flag, CString const& ipui, bool value)
{
    Lock const lock(mutex_);

    HandsetInfo* const info = handsetInfos_.Find(ipui);
    if (info == nullptr) {
        return NoSuchHandset_(flag.setUnknown, ipui);
    }
    if ((info->*flag.set)(value)) {
        if (ReturnT const pushed = ApplyHandsetFlag_(flag, ipui); pushed.Failed()) {
            return pushed;
        }
    }
    return flag.changed.Report(IDENT, value ? flag.onWord : flag.offWord, ipui);
}

ReturnT Manager::GetHandsetFlag_(HandsetFlag_ const& flag, CString const& ipui, bool& value,
                                 GetT choice) const
{
    Lock const lock(mutex_);

    HandsetInfo const* const info = handsetInfos_.Find(ipui);
    if (info == nullptr) {
        return NoSuchHandset_(flag.getUnknown, ipui);
    }
    // The default is read from a newly constructed HandsetInfo, so it is defined in one place and
    // cannot drift from what a new handset gets.
    value = choice == GetT::DEFAULT ? (HandsetInfo().*flag.get)() : (info->*flag.get)();
    return StatusLog(IDENT, flag.read);
}

ReturnT Manager::SetHandsetContinuousRing(CString const& ipui, bool on)
{
    return SetHandsetFlag_(CONTINUOUS_RING_, ipui, on);
}

ReturnT Manager::GetHandsetContinuousRing(CString const& ipui, bool& on) const
{
    return GetHandsetFlag_(CONTINUOUS_RING_, ipui, on, GetT::STORED);
}

ReturnT Manager::SetHandsetDenyInterception(CString const& ipui, bool deny)
{
    return SetHandsetFlag_(DENY_INTERCEPTION_, ipui, deny);
}

ReturnT Manager::GetHandsetDenyInterception(CString const& ipui, bool& deny, GetT choice) const
{
    return GetHandsetFlag_(DENY_INTERCEPTION_, ipui, deny, choice);
}

ReturnT Manager::SetHandsetDenyPickup(CString const& ipui, bool deny)
{
    return SetHandsetFlag_(DENY_PICKUP_, ipui, deny);
}

ReturnT Manager::GetHandsetDenyPickup(CString const& ipui, bool& deny, GetT choice) const
{
    return GetHandsetFlag_(DENY_PICKUP_, ipui, deny, choice);
}

ReturnT Manager::SetDectHandsetProfile(CString const& ipui, CString const& profile)
{
    Lock const lock(mutex_);

    if (!handsetInfos_.Has(ipui)) {
        return NoSuchHandset_(0x89E401F4, ipui); // the profile would never be saved
    }
    // Has tells a missing entry from a stored one before the texts are compared. An unchanged
    // profile returns here and spares the Apply_ below.
    if (handsetProfiles_.Has(ipui) && handsetProfiles_[ipui] == profile) {
        return StatusLog(IDENT, 0x09E4044D, "handset profile is the same");
    }
    if (!handsetProfiles_.Set(ipui, profile)) {
        return StatusLog(IDENT, 0xCFFE08CC);
    }
    Apply_();
    return StatusLog(IDENT, 0x09E4044C, "set handset %1 profile to %2", ipui, profile);
}

ReturnT Manager::RstDectHandsetProfile(CString const& ipui)
{
    Lock const lock(mutex_);

    // Remove also tells whether there was a profile, so resetting a handset without one does not
    // cause an Apply_.
    if (!handsetProfiles_.Remove(ipui)) {
        return StatusLog(IDENT, 0x09E4044F, "there is no handset profile for handset %1", ipui);
    }
    Apply_();
    return StatusLog(IDENT, 0x09E4044E, "clear handset profile for handset %1", ipui);
}

ReturnT Manager::GetDectHandsetProfile(CString const& ipui, String& profile, bool& set) const
{
    Lock const lock(mutex_);

    // If no profile is stored, neither output is written, so the caller has to start with set at
    // false.
    if (CString const stored = handsetProfiles_[ipui]; !stored.Empty()) {
        if (!profile.Assign(stored)) {
            return StatusLog(IDENT, 0xCFFE08F0);
        }
        set = true;
    }
    return StatusLog(IDENT, 0x09E40450);
}

// The daemon has reported all its handsets. Afterwards the adapter and the settings hold the same
// ones: those that both held before.
bool Manager::InitDect_(CString const& serial)
{
    // Comes before the comparison of serials, so the settings reach the reported handsets even if
    // the serial is unknown. False here makes OnEventInit_ answer FAULT.
    if (ApplyHandsetName_({}).Failed() || ApplyHandsetFlag_(CONTINUOUS_RING_, {}).Failed() ||
        ApplyHandsetFlag_(DENY_INTERCEPTION_, {}).Failed() ||
        ApplyHandsetFlag_(DENY_PICKUP_, {}).Failed()) {
        return false;
    }
    if (!IsSerialKnown_(serial, "orlo dect base serial")) {
        return true;
    }

    // On another adapter no handset is the user's.
    bool const sameAdapter = baseSerial_ == serial;
    // If the new serial could not be taken over, nothing is deleted on either side.
    if (!sameAdapter && !AdoptDectAdapter_(serial)) {
        return true;
    }
    // On the same adapter, with A and B reported and settings for B and C, A is deleted from the
    // adapter here and C is forgotten below, so B remains. On another adapter all three go.
    for (auto const& [ipui, handset] : handsetStatus_) {
        if (!sameAdapter || !handsetInfos_.Has(ipui)) {
            SendHandsetDelete_(handset).Ignore();
        }
    }
    handsetInfos_.RemoveIf([&](auto const& handset) {
        // With handsetLost_ set, a handset missing from the records may simply not have been
        // recorded, so on the same adapter its settings are kept.
        bool const gone = !sameAdapter || (!handsetLost_ && !handsetStatus_.Has(handset.key));
        if (gone) {
            ForgetHandset_(handset.key);
        }
        return gone;
    });
    return true;
}

// The host saves once this handler has returned, so it saves the outcome.
bool Manager::AdoptDectAdapter_(CString const& serial)
{
    Log(IDENT, Level::INFORMATION, "found new DECT dongle");
    // The event is allocated before the serial is stored. If that fails, baseSerial_ keeps its old
    // value and the adapter still counts as new at the next start.
    auto save = New<Event::SaveConfiguration>();
    if (save == nullptr || !Store(baseSerial_, serial)) {
        Log(IDENT, 0xCFFE157F);
        return false;
    }
    Event::Raise(std::move(save));
    return true;
}

bool Manager::InitFxs_(CString const& serial)
{
    // Those that a crash of the DECT adapter's daemon left are not on this adapter, and will not
    // be reported again.
    if (!handsetStatus_.Empty()) {
        DropHandsetRecords_(0xCFFD15B3);
    }
    if (!IsSerialKnown_(serial, "orlo fxs serial")) {
        return true;
    }
    ReturnT const result = fxs_.Initialize(serial);
    // A failure is passed on as false, and a known adapter needs no saving. Only a newly found one
    // goes on to the event below.
    if (result.Failed() || result == Fxs::SAME_ADAPTER) {
        return !result.Failed();
    }

    Log(IDENT, Level::INFORMATION, "found new FXS dongle");
    // Unlike in AdoptDectAdapter_, the adapter has already been taken over here, so a missing
    // event is logged and the start-up continues.
    if (auto save = New<Event::SaveConfiguration>()) {
        Event::Raise(std::move(save));
    } else {
        Log(IDENT, 0xCFFE15AC);
    }
    return true;
}

} // namespace Orlo
