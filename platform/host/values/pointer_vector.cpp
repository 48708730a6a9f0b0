#include "host/values/pointer_vector.h"

#include "host/values/try.h"

VoidPVector::VoidPVector() = default;
VoidPVector::~VoidPVector() = default;

bool VoidPVector::Insert(size_t index, void* item)
{
    return Try([&] { items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), item); });
}

void* VoidPVector::Take(size_t index)
{
    void* const item = items_[index];
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
    return item;
}
