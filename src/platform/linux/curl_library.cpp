// Opens libcurl with dlopen and resolves the function table. The library is never
// closed: connections and TLS state may live until the process ends.
#include "platform/linux/curl_library.h"

#include <dlfcn.h>

namespace parlevo {

namespace {

// Function is deduced from the table field passed in, so the cast takes its type from curl.h.
// dlsym checks no types: the name must be that of the field's own function.
template <typename Function>
bool resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// Stops at the first name not found, leaving the later fields null, so the table may be used only
// on true. A field added to CurlLibrary needs its line here, or it stays null while this still
// returns true.
bool resolveAll(void* handle, CurlLibrary& curl) {
  return resolve(handle, "curl_global_init", curl.global_init) &&
         resolve(handle, "curl_version_info", curl.version_info) &&
         resolve(handle, "curl_easy_init", curl.easy_init) &&
         resolve(handle, "curl_easy_setopt", curl.easy_setopt) &&
         resolve(handle, "curl_easy_getinfo", curl.easy_getinfo) &&
         resolve(handle, "curl_easy_strerror", curl.easy_strerror) &&
         resolve(handle, "curl_easy_cleanup", curl.easy_cleanup) &&
         resolve(handle, "curl_slist_append", curl.slist_append) &&
         resolve(handle, "curl_slist_free_all", curl.slist_free_all) &&
         resolve(handle, "curl_multi_init", curl.multi_init) &&
         resolve(handle, "curl_multi_add_handle", curl.multi_add_handle) &&
         resolve(handle, "curl_multi_remove_handle", curl.multi_remove_handle) &&
         resolve(handle, "curl_multi_perform", curl.multi_perform) &&
         resolve(handle, "curl_multi_poll", curl.multi_poll) &&
         resolve(handle, "curl_multi_wakeup", curl.multi_wakeup) &&
         resolve(handle, "curl_multi_info_read", curl.multi_info_read) &&
         resolve(handle, "curl_multi_cleanup", curl.multi_cleanup) &&
         resolve(handle, "curl_url", curl.url) && resolve(handle, "curl_url_set", curl.url_set) &&
         resolve(handle, "curl_url_get", curl.url_get) &&
         resolve(handle, "curl_url_cleanup", curl.url_cleanup) &&
         resolve(handle, "curl_free", curl.free);
}

}  // namespace

std::unique_ptr<CurlLibrary> CurlLibrary::open(const std::vector<std::string>& names,
                                               std::string& failure) {
  // Stands only when `names` is empty. Each name that fails overwrites it, so after two failures
  // the caller reads the second's reason. It is not cleared on success: go by the returned
  // pointer.
  failure = "no libcurl name to try";
  for (const std::string& name : names) {
    // RTLD_NOW makes an unresolved function symbol fail here, where the next name can be tried,
    // not at a later call. RTLD_LOCAL keeps libcurl's symbols from resolving those of libraries
    // loaded afterwards.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      failure = reason != nullptr ? reason : name + ": cannot be opened";
      continue;
    }
    auto curl = std::make_unique<CurlLibrary>();
    if (resolveAll(handle, *curl)) return curl;
    // Older than 7.68: a later name may still be newer.
    failure = name + ": too old (curl_multi_wakeup or another function missing)";
    // Only a rejected library is closed: none of its functions has been called, and its partly
    // filled table goes with this iteration.
    dlclose(handle);
  }
  return nullptr;
}

}  // namespace parlevo
