#include "host/values/string_vector.h"

#include "host/values/try.h"

#include <algorithm>

size_t IndexOf(StringTable table, CString const& text)
{
    auto const found = std::find(table.begin(), table.end(), text);
    return found != table.end() ? static_cast<size_t>(found - table.begin()) : CString::NOT_FOUND;
}

bool Join(StringTable table, CString const& separator, String& joined)
{
    return std::all_of(table.begin(), table.end(), [&](CString const& text) {
        return joined.Append(&text == table.data() ? CString::Nil() : separator, text);
    });
}

StringVector::StringVector() = default;
StringVector::StringVector(StringVector&&) noexcept = default;
StringVector& StringVector::operator=(StringVector&&) noexcept = default;
StringVector::~StringVector() = default;

bool StringVector::Append(Piece const& item)
{
    String copy;
    return copy.Concat(item) && Try([&] { items_.push_back(std::move(copy)); });
}

bool StringVector::AppendAll(StringTable items)
{
    size_t const before = items_.size();
    for (CString const& item : items) {
        if (!Append(item)) {
            items_.resize(before);
            return false;
        }
    }
    return true;
}

bool StringVector::AppendAll(std::initializer_list<CString> items)
{
    return AppendAll(StringTable(items.begin(), items.size()));
}

void StringVector::Clear()
{
    items_.clear();
}

bool StringVector::Contains(CString const& text) const
{
    return std::find(begin(), end(), text) != end();
}

CString StringVector::operator[](size_t index) const
{
    return index < items_.size() ? items_[index].View() : CString::Nil();
}
