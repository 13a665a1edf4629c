#include "engine/Ref.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { ++refCount_; }

void Ref::release() {
    if (refCount_ == 0) {
        failedCheck("ref", "release of an object that is already released (it is being destroyed)");
        return;
    }
    // The pool's reference is the last one, yet someone else released it: deleting now would
    // leave the pool a dangling pointer. Kept for the pool to release at the frame's end.
    if (refCount_ == 1 && AutoreleasePool::getInstance()->contains(this)) {
        failedCheck("ref", "release of an object whose last reference belongs to the autorelease pool");
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) objects_.push_back(object);
}

void AutoreleasePool::clear() {
    // Swapped out first: destructors that autorelease land in the next drain.
    std::vector<Ref*> draining;
    draining.swap(objects_);
    for (Ref* object : draining) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
