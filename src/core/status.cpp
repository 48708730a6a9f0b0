#include "core/status.h"

namespace Orlo {

bool Status::SetStatus(Feedback const& feedback)
{
    values_.Clear();
    for (CString const& key : keys_) {
        if (!feedback[key].Empty() && !values_.Set(key, feedback[key])) {
            return false;
        }
    }
    return true;
}

bool Status::UpdateStatus(CString const& name, Piece const& value)
{
    return values_.Set(name, value);
}

void Status::AttachTo(Xml::Node const& node) const
{
    for (auto const& [name, value] : values_) {
        node.AppendElement(name, value);
    }
}

void Status::AttachTo(Xml::Node const& node, StringTable names) const
{
    for (CString const& name : names) {
        node.AppendElement(name, values_[name]);
    }
}

} // namespace Orlo
