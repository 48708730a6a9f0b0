#pragma once

template <class T>
class IntrusiveList;

// What a class derives from to be kept in one IntrusiveList at a time.
template <class T>
class Linked {
    friend class IntrusiveList<T>;

    T* next_ = nullptr;
};

// A list that needs no memory of its own, for steps that must not fail. It owns nothing.
template <class T>
class IntrusiveList {
public:
    T* Front() const { return first_; } // null when empty

    void Append(T& item) { Link_(end_, item); }

    // Before the first element that matches; at the end when none does.
    template <class Predicate>
    void InsertBefore(Predicate matches, T& item)
    {
        Link_(Seek_(matches), item);
    }

    // Removes and returns the first element that matches; null when none does.
    template <class Predicate>
    T* TakeIf(Predicate matches)
    {
        T** const link = Seek_(matches);
        T* const item = *link;
        if (item != nullptr) {
            *link = Next_(*item);
            if (*link == nullptr) {
                end_ = link;
            }
        }
        return item;
    }

    T* TakeFront()
    {
        return TakeIf([](T const&) { return true; });
    }

    void Remove(T const& item)
    {
        TakeIf([&item](T const& each) { return &each == &item; });
    }

    template <class Predicate>
    T* FindIf(Predicate matches) const
    {
        return *const_cast<IntrusiveList*>(this)->Seek_(matches);
    }

    template <class Visitor>
    void ForEach(Visitor visit) const
    {
        for (T* item = first_; item != nullptr; item = Next_(*item)) {
            visit(*item);
        }
    }

private:
    static T*& Next_(Linked<T>& item) { return item.next_; }

    template <class Predicate>
    T** Seek_(Predicate matches)
    {
        T** link = &first_;
        while (*link != nullptr && !matches(**link)) {
            link = &Next_(**link);
        }
        return link;
    }

    void Link_(T** link, T& item)
    {
        Next_(item) = *link;
        *link = &item;
        if (link == end_) {
            end_ = &Next_(item);
        }
    }

    T* first_ = nullptr;
    T** end_ = &first_;
};
