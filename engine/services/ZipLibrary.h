// ZipLibrary.h: libzip's calls, resolved when the first archive opens (downloads): the game
// starts without libzip and the crypto library behind it, whose start alone costs milliseconds.
#pragma once
#include <zip.h>

namespace eng {

struct ZipLibrary {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_open_from_source) open_from_source = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_error_init) error_init = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_source_buffer_create) source_buffer_create = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_get_num_entries) get_num_entries = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_file_get_external_attributes) file_get_external_attributes = nullptr;
    decltype(&::zip_fopen_index) fopen_index = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;

    // Loaded on the first call, from any thread; null (with a log line, once) when libzip
    // cannot be loaded: archives then do not open.
    static const ZipLibrary* get();
};

}  // namespace eng
