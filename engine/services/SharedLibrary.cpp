// SharedLibrary.cpp: dlopen of the first library name that loads.
#include "engine/services/SharedLibrary.h"

namespace eng {

bool SharedLibrary::open(std::initializer_list<const char*> names) {
    if (handle_) return true;
    error_.clear();
    for (const char* name : names) {
        // Local: nothing else resolves against it by accident; now: a missing symbol shows
        // here, not in the middle of a transfer.
        handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) return true;
        const char* why = ::dlerror();
        if (!error_.empty()) error_ += "; ";
        error_ += why ? why : name;
    }
    return false;
}

}  // namespace eng
