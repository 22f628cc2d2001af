// AutoreleasePool.cpp: a plain vector of retained pointers.
#include "engine/core/AutoreleasePool.h"

#include <algorithm>

namespace eng {

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool p;
    return p;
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
