// Ref.h: intrusive reference counting. A parent holds its children; Ptr<T> holds a reference.
#pragma once
#include <cstddef>
#include <utility>

namespace eng {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refCount_; }
    void release() {
        if (--refCount_ == 0) delete this;
    }
    int getReferenceCount() const { return refCount_; }

private:
    int refCount_ = 0;
};

// Owning pointer for Ref objects. Ptr<T>(raw) retains; destruction releases.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
    ~Ptr() { reset(); }
    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// make<T>(args...): allocates a Ref object and returns its first owner.
template <class T, class... A>
Ptr<T> make(A&&... a) {
    return Ptr<T>(new T(std::forward<A>(a)...));
}

template <class T, class U>
Ptr<T> dynamicPtrCast(const Ptr<U>& p) {
    return Ptr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace eng
