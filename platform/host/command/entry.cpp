#include "host/command/entry.h"

#include <algorithm>

namespace Command {
namespace {

constinit Entry top_({});

} // namespace

Entry const& Entry::Top()
{
    return top_;
}

bool Entry::Link(CString const& parent, Traits const& traits)
{
    Entry* const group = Resolve_(parent);
    auto const depth = static_cast<size_t>(std::count(parent.begin(), parent.end(), ' ')) + 2;
    if (group == nullptr || parent_ != nullptr || depth > MAX_DEPTH || name_.Empty() ||
        group->Find(name_) != nullptr) {
        return false;
    }

    Entry** place = &group->firstMember_;
    while (*place != nullptr && (*place)->traits_->sortKey <= traits.sortKey) {
        place = &(*place)->next_;
    }
    traits_ = &traits;
    parent_ = group;
    next_ = *place;
    *place = this;
    return true;
}

bool Entry::LinkAlias(CString const& parent, CString const& target)
{
    Entry const* const found = Resolve_(target);
    if (found == nullptr || found == &top_ || !Link(parent, found->GetTraits())) {
        return false;
    }
    target_ = &found->Target();
    return true;
}

void Entry::Unlink()
{
    while (firstMember_ != nullptr) {
        firstMember_->Unlink();
    }
    if (parent_ == nullptr) {
        return;
    }
    Entry** place = &parent_->firstMember_;
    while (*place != this) {
        place = &(*place)->next_;
    }
    *place = next_;
    parent_ = nullptr;
}

Entry const* Entry::Group() const
{
    return parent_ != &top_ ? parent_ : nullptr;
}

Entry* Entry::Resolve_(CString const& path)
{
    Entry* entry = &top_;
    for (CString rest = path; entry != nullptr && !rest.Empty(); rest = rest.After(' ')) {
        entry = entry->Find_(rest.Before(' '));
    }
    return entry;
}

Entry* Entry::Find_(CString const& word) const
{
    Entry* member = firstMember_;
    while (member != nullptr && member->name_.View() != word.View()) {
        member = member->next_;
    }
    return member;
}

} // namespace Command
