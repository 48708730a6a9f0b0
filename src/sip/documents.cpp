#include "core/message.h"
#include "sip/line.h"

namespace Orlo {
namespace {

bool Appended_(Xml::Node const& element, uint32_t failure)
{
    return Succeeded(static_cast<bool>(element), Sip::IDENT, failure);
}

} // namespace

// The blacklist or the whitelist, with the codes for each place where memory can run out.
struct Sip::List_ {
    CString name;
    CString enable;
    struct {
        uint32_t text, element;
    } summary;
    struct {
        uint32_t line, id, name, list;
    } document;

    static List_ const BLACK;
    static List_ const WHITE;

    bool AttachSummaryTo(Xml::Node const& node, Parameters const& params) const
    {
        String text;
        return Succeeded(text.Concat(params.Stored(name).Empty() ? "empty" : "configured", ", ",
                                     EnabledText(params.IsOn(enable))),
                         IDENT, summary.text) &&
               Appended_(node.AppendElement(name, text), summary.element);
    }
};

constexpr Sip::List_ Sip::List_::BLACK = {"blacklist",
                                          "enable-blacklist",
                                          {0xCFFE0D2F, 0xCFFE0D36},
                                          {0xCFFE0DAF, 0xCFFE0DB6, 0xCFFE0DBD, 0xCFFE0DC4}};
constexpr Sip::List_ Sip::List_::WHITE = {"whitelist",
                                          "enable-whitelist",
                                          {0xCFFE0D4A, 0xCFFE0D51},
                                          {0xCFFE0DED, 0xCFFE0DF4, 0xCFFE0DFB, 0xCFFE0E02}};

bool Sip::AttachStatusTo(CString const& lineId, Xml::Node const& node) const
{
    Lock const lock(mutex_);

    Xml::Node const lines = node.AppendElement("lines");
    if (!Appended_(lines, 0xCFFE0CD0)) {
        return false;
    }
    for (Line const& line : lines_) {
        if ((lineId.Empty() || line.id == lineId) && !AttachLine_(lines, line)) {
            return false;
        }
    }
    return node.Valid();
}

bool Sip::AttachLine_(Xml::Node const& lines, Line const& line) const
{
    Xml::Node const item = lines.AppendToArray("line");
    if (!Appended_(item, 0xCFFE0CE0) || !Appended_(item.AppendElement("id", line.id), 0xCFFE0CE7) ||
        !Appended_(item.AppendElement("name", line.Name()), 0xCFFE0CEE)) {
        return false;
    }

    CString const missing = line.MissingStatus(ready_);
    uint32_t failure = 0xCFFE0D1B;
    if (missing.Empty() && line.status) {
        line.status->AttachTo(item, LINE_STATUS_);
    } else {
        item.AppendElement("status", missing);
        failure = line.disabled ? 0xCFFE0CF7 : ready_ ? 0xCFFE0D0B : 0xCFFE0D01;
    }

    return Succeeded(item.Valid(), IDENT, failure) &&
           List_::BLACK.AttachSummaryTo(item, line.params) &&
           List_::WHITE.AttachSummaryTo(item, line.params) &&
           (line.instanceNumber == 0 ||
            Appended_(item.AppendElement("instance-number", line.instanceNumber), 0xCFFE0D5D));
}

bool Sip::AttachLineBlacklistTo(CString const& lineId, Xml::Node const& node) const
{
    return AttachList_(List_::BLACK, lineId, node);
}

bool Sip::AttachLineWhitelistTo(CString const& lineId, Xml::Node const& node) const
{
    return AttachList_(List_::WHITE, lineId, node);
}

bool Sip::AttachList_(List_ const& list, CString const& lineId, Xml::Node const& node) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, lineId);
    if (line == nullptr) {
        StatusLog(IDENT, Level::WARNING,
                  lineId.Empty() ? "line id is empty" : "line \"%1\" not found", lineId);
        return false;
    }
    CString const value = line->params.Stored(list.name);
    if (value.Empty()) {
        StatusLog(IDENT, Level::WARNING, "line \"%1\": %2 not found", lineId, list.name);
        return false;
    }

    Xml::Node const item = node.AppendElement("line");
    return Appended_(item, list.document.line) &&
           Appended_(item.AppendElement("id", line->id), list.document.id) &&
           Appended_(item.AppendElement("name", line->Name()), list.document.name) &&
           Appended_(item.AppendElement(list.name, value), list.document.list);
}

bool Sip::AttachLinesTo(Json::Document& document) const
{
    Lock const lock(mutex_);

    Json::Array const lines = document.RootObject().AppendArray("lines");
    if (!Succeeded(static_cast<bool>(lines), IDENT, 0xCFFE0D6E)) {
        return false;
    }
    for (Line const& line : lines_) {
        if (!Succeeded(lines.AppendObject().Append("domain", line.params.Stored("domain")), IDENT,
                       0xCFFE0D7E)) {
            return false;
        }
    }
    return document.Valid();
}

} // namespace Orlo
