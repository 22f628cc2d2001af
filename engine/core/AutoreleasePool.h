// AutoreleasePool.h: keeps freshly created actions alive until the end of the frame.
//
// Action::create returns a raw pointer. The pool holds one reference to it until drain()
// (called by the director at the end of each frame); whoever wants the object longer
// (runAction, a Sequence, a Ptr) takes its own reference first. An action nobody took is
// deleted at the drain. Main thread only.
#pragma once
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    // Retains r until the next drain; returns r for chaining.
    Ref* add(Ref* r);
    template <class T>
    T* autorelease(T* r) {
        add(r);
        return r;
    }
    // Releases every held object; objects added while draining wait for the next drain.
    void drain();
    bool contains(const Ref* r) const;
    size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> objects_;
};

}  // namespace eng
