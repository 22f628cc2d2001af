// ZipLibrary.cpp: libzip opened once.
#include "engine/services/ZipLibrary.h"

#include <cstdio>

#include "engine/services/SharedLibrary.h"

namespace eng {

// Hands out one shared table of libzip calls, filled on the first call and kept for the life of
// the process. The static initialiser makes concurrent first callers wait for a single load, and
// its result, null included, is kept, so a failed load is not tried again.
const ZipLibrary* ZipLibrary::get() {
    static ZipLibrary api;
    static const ZipLibrary* ready = []() -> const ZipLibrary* {
        // Static, so the library object outlives this lambda along with the pointers bound from
        // it.
        static SharedLibrary lib;
        // The chain stops at the first failure, leaving later pointers null; the table is
        // therefore handed out only when every call was bound.
        bool ok = lib.open({"libzip.so.4", "libzip.so.5"}) && lib.bind(api.open, "zip_open") &&
                  lib.bind(api.open_from_source, "zip_open_from_source") && lib.bind(api.discard, "zip_discard") &&
                  lib.bind(api.error_init, "zip_error_init") && lib.bind(api.error_fini, "zip_error_fini") &&
                  lib.bind(api.source_buffer_create, "zip_source_buffer_create") &&
                  lib.bind(api.source_free, "zip_source_free") && lib.bind(api.get_num_entries, "zip_get_num_entries") &&
                  lib.bind(api.stat_init, "zip_stat_init") && lib.bind(api.stat_index, "zip_stat_index") &&
                  lib.bind(api.file_get_external_attributes, "zip_file_get_external_attributes") &&
                  lib.bind(api.fopen_index, "zip_fopen_index") && lib.bind(api.fread, "zip_fread") &&
                  lib.bind(api.fclose, "zip_fclose");
        if (!ok) {
            std::fprintf(stderr, "zip: libzip unavailable (%s); no archives\n", lib.error().c_str());
            return nullptr;
        }
        return &api;
    }();
    return ready;
}

}  // namespace eng
