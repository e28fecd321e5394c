#pragma once
#include <cstddef>
#include <type_traits>

// Owns one reference to a reference-counted interface and lets it go with
// itself. Adopt takes a reference the caller already has (a creation, or a
// pointer handed out with one); Share adds one of its own.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    static RefPtr Adopt(T* object) { return RefPtr(object); }
    static RefPtr Share(T* object)
    {
        if (object)
            object->AddRef();
        return RefPtr(object);
    }

    RefPtr(RefPtr&& other) noexcept : object_(other.Release()) {}
    // A holder of a derived class hands its reference over.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& other) noexcept : object_(other.Release())
    {}
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    RefPtr(const RefPtr&) = delete;
    RefPtr& operator=(const RefPtr&) = delete;
    ~RefPtr() { Reset(); }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Adopts the given reference and lets the held one go. The holder is
    // changed first, so that a release that reaches back finds the new state.
    void Reset(T* adopted = nullptr)
    {
        T* old = object_;
        object_ = adopted;
        if (old)
            old->Release();
    }
    // Hands the held reference to the caller and empties the holder.
    [[nodiscard]] T* Release()
    {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

private:
    explicit RefPtr(T* object) : object_(object) {}

    T* object_ = nullptr;
};
