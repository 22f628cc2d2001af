// AutoreleasePool.cpp: a plain vector of retained pointers.
#include "engine/core/AutoreleasePool.h"

#include <algorithm>

namespace eng {

AutoreleasePool& AutoreleasePool::getInstance() {
    // Never destroyed, like the director: objects created after the last frame stay owned by
    // it at exit rather than being dropped unreleased with the vector.
    static AutoreleasePool* p = new AutoreleasePool();
    return *p;
}

Ref* AutoreleasePool::add(Ref* r) {
    if (!r) return r;
    r->retain();
    objects_.push_back(r);
    return r;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    batch.swap(objects_);
    for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* r) const {
    return std::find(objects_.begin(), objects_.end(), r) != objects_.end();
}

}  // namespace eng
