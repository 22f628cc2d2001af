// FuzzSupport.h: shared set-up for the fuzz targets (folders, an in-memory store, checks).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A fresh folder under /tmp for this process, made once; resources and writable folder live in it.
const std::string& scratchFolder();
// Points FileUtils at scratch folders and opens an in-memory settings store (once).
void setUpGameFolders();
// Writes bytes to a file (whole), for readers that only take files.
void writeFile(const std::string& path, const uint8_t* data, size_t size);

// Stops the fuzzer with a report when a property the code promises does not hold.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

// True when s is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool validUtf8(const std::string& s);

}  // namespace fuzz
