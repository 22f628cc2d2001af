// CurlLibrary.cpp: libcurl opened and initialised once.
#include "engine/services/CurlLibrary.h"

#include <atomic>
#include <cstdio>

#include "engine/services/SharedLibrary.h"

namespace eng {

namespace {
// Opens libcurl at run time, fills a table of function pointers and initialises the library, all
// inside the initialiser of a function-local static. The language runs that initialiser once and
// makes concurrent first callers wait for it. Later calls return the stored pointer, and a null
// result is stored too, so a failed load is not tried again. The flag is set only after success,
// so its state can be read without starting a load.
std::atomic<bool> gLoaded{false};
}

const CurlLibrary* CurlLibrary::get() {
    static CurlLibrary api;
    static const CurlLibrary* ready = [] () -> const CurlLibrary* {
        // Static, so it lives on with the table whose pointers come from it.
        static SharedLibrary lib;
        // The name the build linked against first; the GnuTLS flavour has the same calls.
        bool ok = lib.open({"libcurl.so.4", "libcurl-gnutls.so.4"}) &&
                  lib.bind(api.global_init, "curl_global_init") && lib.bind(api.easy_init, "curl_easy_init") &&
                  lib.bind(api.easy_setopt, "curl_easy_setopt") && lib.bind(api.easy_getinfo, "curl_easy_getinfo") &&
                  lib.bind(api.easy_perform, "curl_easy_perform") && lib.bind(api.easy_cleanup, "curl_easy_cleanup") &&
                  lib.bind(api.easy_strerror, "curl_easy_strerror") &&
                  lib.bind(api.slist_append, "curl_slist_append") &&
                  lib.bind(api.slist_free_all, "curl_slist_free_all") && lib.bind(api.multi_init, "curl_multi_init") &&
                  lib.bind(api.multi_add_handle, "curl_multi_add_handle") &&
                  lib.bind(api.multi_remove_handle, "curl_multi_remove_handle") &&
                  lib.bind(api.multi_perform, "curl_multi_perform") &&
                  lib.bind(api.multi_info_read, "curl_multi_info_read") && lib.bind(api.multi_poll, "curl_multi_poll") &&
                  lib.bind(api.multi_wakeup, "curl_multi_wakeup") && lib.bind(api.multi_cleanup, "curl_multi_cleanup");
        // A failed bind ends the && chain early; the || then skips global_init, whose pointer may
        // still be null.
        if (!ok || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            std::fprintf(stderr, "http: libcurl unavailable (%s); no transfers\n", lib.error().c_str());
            return nullptr;
        }
        gLoaded = true;
        return &api;
    }();
    return ready;
}

bool CurlLibrary::isLoaded() { return gLoaded; }

}  // namespace eng
