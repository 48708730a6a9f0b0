/*
 * Keeps the phones of the lines' masks and passes changes on to the running daemon. Adding and
 * removing edit a line's maskItems under mutex_; ApplyPhoneMask_ then picks the live lines
 * concerned, and PushMask_ rebuilds the whole mask of one kind from the store and sends it. Items
 * hold the phone's own name, which becomes the daemon's character only while a command is
 * composed, through handsetNumbers_ or the FXS port. The store changes first, so a command that
 * fails leaves the new state in place.
 */
#include "core/message.h"
#include "phone/fxs.h"
#include "sip/line.h"

#include <utility>

// A line's masks say which phones ring for it and which may call through it. They reach the daemon
// only as commands, never through its file.
namespace Orlo {
namespace {

using MaskItem_ = Sip::Line::MaskItem;

constexpr ReturnT ALREADY_IN_MASK_{0x09E50065};

MaskItem_ const* FindItem_(Sip::Line const& line, Sip::MaskT kind, CString const& phone)
{
    return line.maskItems.FindIf(
        [&](MaskItem_ const& item) { return item.kind == kind && item.phone == phone; });
}

// A duplicate leaves the list alone and answers ALREADY_IN_MASK_. Failed() does not cover that
// code, so a caller that cares has to compare for it.
ReturnT AddItem_(Sip::Line& line, Sip::MaskT kind, CString const& phone)
{
    if (FindItem_(line, kind, phone) != nullptr) {
        return ALREADY_IN_MASK_;
    }
    MaskItem_ item{kind};
    // The && keeps an item whose name could not be copied out of the list.
    bool const added = item.phone.Assign(phone) &&
                       line.maskItems.Append(New<MaskItem_>(std::move(item))) != nullptr;
    return StatusLog(Sip::IDENT, added ? 0x0FFF0146 : 0xCFFE0141);
}

} // namespace

ReturnT Sip::AddMaskItem(CString const& id, MaskT kind, CString const& phone)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E50065, id);
    }
    ReturnT const added = AddItem_(*line, kind, phone);
    // A duplicate changed nothing, so the daemon needs no command.
    return added.Failed() || added == ALREADY_IN_MASK_ ? added : ApplyPhoneMask_(id);
}

ReturnT Sip::AddMaskItem(CString const& phone)
{
    Lock const lock(mutex_);

    // Phones already in a mask are passed over. A failure ends the loop before any command is
    // sent, and what was added up to then stays in the store.
    for (Line& line : lines_) {
        if (AddItem_(line, MaskT::INCOMING, phone).Failed() ||
            AddItem_(line, MaskT::OUTGOING, phone).Failed()) {
            return StatusLog(IDENT, 0xCFFD07DA);
        }
    }
    return ApplyPhoneMask_(CString::Nil());
}

ReturnT Sip::DelMaskItem(CString const& id, MaskT kind, CString const& phone)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E50066, id);
    }
    return line->maskItems.Remove(FindItem_(*line, kind, phone)) ? ApplyPhoneMask_(id)
                                                                 : ReturnT(0x09E50069);
}

ReturnT Sip::GetMaskItems(CString const& id, MaskT kind, StringVector& phones) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E50068, id);
    }
    phones.Clear();
    for (MaskItem_ const& item : line->maskItems) {
        if (item.kind == kind && !phones.Append(item.phone)) {
            return StatusLog(IDENT, 0xCFFE083D);
        }
    }
    return StatusLog(IDENT, 0x0FFF0841);
}

ReturnT Sip::ClrHandset(CString const& phone)
{
    Lock const lock(mutex_);

    bool removed = false;
    for (Line& line : lines_) {
        // The |= makes the search go on after a hit, as one phone may be in the masks of several
        // lines, and in both masks of one.
        removed |= line.maskItems.RemoveIf(
            [&phone](MaskItem_ const& item) { return item.phone == phone; });
    }
    // The number is forgotten even if no mask held the phone.
    bool const knownToDaemon = handsetNumbers_.Remove(phone);
    if (!removed) {
        return ReturnT(0x89E50067);
    }
    return knownToDaemon ? ApplyPhoneMask_(CString::Nil()) : StatusLog(IDENT, 0x0FFF0823);
}

// It is told so as the kind of adapter changes. The handsets' numbers are those that the daemon of
// the adapter before gave, and they stop being anybody's: a DECT adapter's daemon reports its own.
void Sip::SetFxsEnabled(bool enabled)
{
    Lock const lock(mutex_);

    // Being told the same value again must not cost the numbers, which are still good then.
    if (std::exchange(fxsEnabled_, enabled) != enabled) {
        handsetNumbers_.Clear();
    }
}

// An empty id means all lines. Lines that are not live are skipped without an error, so the answer
// is a success even if nothing was sent; the first command that fails ends the run.
ReturnT Sip::ApplyPhoneMask_(CString const& id) const
{
    for (Line const& line : lines_) {
        if (!line.IsLive() || (!id.Empty() && line.id != id)) {
            continue;
        }
        for (MaskT const kind : {MaskT::INCOMING, MaskT::OUTGOING}) {
            if (ReturnT const pushed = PushMask_(line, kind); pushed.Failed()) {
                return pushed;
            }
        }
    }
    return ReturnT(0x09E50102);
}

// A mask is a character per phone, such as "12A". Phones that are not there now are left out.
ReturnT Sip::PushMask_(Line const& line, MaskT kind) const
{
    static constexpr struct {
        CString word;
        uint32_t memory;
        Message failure;
    } COMMANDS[] = {
        {"set_in_mask ", 0xCFFE11EE, {0x89E500C6, "failed to set_in_mask for line \"%1\""}},
        {"set_out_mask ", 0xCFFE11FD, {0x89E500C7, "failed to set_out_mask for line \"%1\""}},
    };
    // The value of the kind is the row number, so the rows must stay in the order of MaskT.
    auto const& [word, memory, failure] = COMMANDS[static_cast<size_t>(kind)];

    String command;
    if (!command.Concat(word, line.Identifier(), " ")) {
        return StatusLog(IDENT, memory);
    }
    for (MaskItem_ const& item : line.maskItems) {
        if (item.kind != kind) {
            continue;
        }
        // A number given by the daemon goes before the FXS port. With phones numbered 1 and 2, the
        // command for line3 is "set_in_mask line3 12"; with no phone to name it ends after the
        // space.
        if (String const* const number = handsetNumbers_.Find(item.phone)) {
            if (!command.Append(*number)) {
                return StatusLog(IDENT, 0xCFFE11DE);
            }
        } else if (fxsEnabled_ &&
                   !command.Append(Fxs::PortIndexToMaskId(IndexOf(Fxs::PORT_IDS, item.phone)))) {
            return StatusLog(IDENT, 0xCFFE11E5);
        }
    }
    return Tell_(command).Failed() ? failure.Report(IDENT, line.id) : ReturnT();
}

} // namespace Orlo
