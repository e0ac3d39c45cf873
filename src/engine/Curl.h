#pragma once
// libcurl, loaded when the first transfer is asked for rather than when the game starts: with
// its TLS, Kerberos, LDAP and SSH libraries it is most of what a headless start would spend in
// the dynamic loader, and most runs never make a request.
#include <curl/curl.h>

#include <string>

namespace ws::engine {

// The calls of libcurl we make, by their names without the "curl_" prefix.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// The library, loaded and initialised (curl_global_init) by the first call and kept to the end of
// the process; nullptr when it cannot be, with the reason in `error` when given. Any thread may
// call it: a second caller waits for the one load, and no handle exists before it is done.
const CurlApi* Curl(std::string* error = nullptr);

}  // namespace ws::engine
