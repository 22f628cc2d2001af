// SharedLibrary.h: a library opened with dlopen when it is first needed, so the program starts
// without loading it (nor the libraries it pulls in) before main.
#pragma once
#include <dlfcn.h>

#include <initializer_list>
#include <string>

namespace eng {

class SharedLibrary {
public:
    // The first of the names (sonames, in order of preference) that loads; false when none
    // does, with the loader's reason in error(). Not thread-safe: callers open once.
    bool open(std::initializer_list<const char*> names);
    bool isOpen() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

    // Points fn at the symbol; false (and error() names it) when the library lacks it.
    template <class Fn>
    bool bind(Fn& fn, const char* name) {
        void* p = handle_ ? ::dlsym(handle_, name) : nullptr;
        if (!p) {
            error_ = std::string("missing ") + name;
            return false;
        }
        fn = reinterpret_cast<Fn>(p);
        return true;
    }

private:
    // Never closed: the process keeps a library once it has used it.
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace eng
