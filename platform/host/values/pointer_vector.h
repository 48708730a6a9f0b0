#pragma once

#include "host/values/string.h"

#include <memory>
#include <utility>
#include <vector>

// The untyped storage behind the containers below. It keeps the code that can throw inside the
// host library, and one copy of it however many element types there are.
class VoidPVector {
public:
    VoidPVector();
    VoidPVector(VoidPVector const&) = delete;
    VoidPVector& operator=(VoidPVector const&) = delete;
    ~VoidPVector();

    [[nodiscard]] bool Insert(size_t index, void* item);
    void* Take(size_t index);
    void Swap(size_t first, size_t second) { std::swap(items_[first], items_[second]); }
    size_t Size() const { return items_.size(); }
    void* const* Data() const { return items_.data(); }

private:
    std::vector<void*> items_;
};

// Owns its elements, which keep their addresses for as long as they are in it.
template <class T>
class AutoPVector {
public:
    template <class Element>
    class Iterator {
    public:
        explicit Iterator(void* const* at) : at_(at) {}
        Element& operator*() const { return *static_cast<Element*>(*at_); }
        void operator++() { ++at_; }
        bool operator==(Iterator const&) const = default;

    private:
        void* const* at_;
    };

    AutoPVector() = default;
    ~AutoPVector() { Clear(); }

    // Both give the element's address, or null when it was null itself or found no room.
    [[nodiscard]] T* Append(std::unique_ptr<T> item) { return Insert(Size(), std::move(item)); }
    [[nodiscard]] T* Insert(size_t index, std::unique_ptr<T> item)
    {
        void* const address = const_cast<std::remove_const_t<T>*>(item.get());
        return address != nullptr && items_.Insert(index, address) ? item.release() : nullptr;
    }

    void RemoveAt(size_t index)
    {
        std::unique_ptr<T> const gone(static_cast<T*>(items_.Take(index)));
    }
    bool Remove(T const* item)
    {
        return RemoveIf([item](T const& each) { return &each == item; });
    }

    // Last to first. Says whether anything was removed.
    template <class Predicate>
    bool RemoveIf(Predicate matches)
    {
        size_t const before = Size();
        for (size_t index = before; index-- > 0;) {
            if (matches((*this)[index])) {
                RemoveAt(index);
            }
        }
        return Size() != before;
    }

    void Clear()
    {
        RemoveIf([](T const&) { return true; });
    }
    void Swap(size_t first, size_t second) { items_.Swap(first, second); }

    template <class Predicate>
    T const* FindIf(Predicate matches) const
    {
        for (T const& item : *this) {
            if (matches(item)) {
                return &item;
            }
        }
        return nullptr;
    }

    template <class Predicate>
    T* FindIf(Predicate matches)
    {
        return const_cast<T*>(std::as_const(*this).FindIf(matches));
    }

    bool Empty() const { return Size() == 0; }
    size_t Size() const { return items_.Size(); }
    T& operator[](size_t index) { return *static_cast<T*>(items_.Data()[index]); }
    T const& operator[](size_t index) const { return *static_cast<T*>(items_.Data()[index]); }
    auto begin() { return Iterator<T>(items_.Data()); }
    auto end() { return Iterator<T>(items_.Data() + Size()); }
    auto begin() const { return Iterator<T const>(items_.Data()); }
    auto end() const { return Iterator<T const>(items_.Data() + Size()); }

private:
    VoidPVector items_;
};
