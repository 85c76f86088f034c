#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace parlevo {

// The libcurl functions the HTTP client calls, found at run time: the plug-in needs no
// libcurl to load. The header gives the types only; every call stays within 7.74's API.
struct CurlLibrary {
  // The first of `names` that opens and has every function, kept loaded for the
  // process's life; else null with `failure` saying why. Never on the main thread: it
  // waits on the dynamic loader.
  static std::unique_ptr<CurlLibrary> open(const std::vector<std::string>& names,
                                           std::string& failure);

  decltype(&::curl_global_init) global_init;
  decltype(&::curl_version_info) version_info;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
};

}  // namespace parlevo
