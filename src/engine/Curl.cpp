#include "engine/Curl.h"

#include <dlfcn.h>

namespace ws::engine {
namespace {

struct Loaded {
    CurlApi api{};
    std::string error;
    bool ok = false;
};

template <class F>
bool Find(void* lib, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    if (!out && error.empty()) error = std::string("libcurl has no ") + name;
    return out != nullptr;
}

Loaded Load() {
    Loaded l;
    // The ABI's name since libcurl 7.16; never unloaded (its threads and handles may outlive any
    // one owner).
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        l.error = std::string("libcurl cannot be loaded: ") + (why ? why : "unknown reason");
        return l;
    }
    CurlApi& a = l.api;
    std::string& e = l.error;
    // Every symbol is looked up; the error names the first one missing.
    bool ok = true;
    auto need = [&](const char* name, auto& fn) { ok = Find(lib, name, fn, e) && ok; };
    need("curl_global_init", a.global_init);
    need("curl_easy_init", a.easy_init);
    need("curl_easy_cleanup", a.easy_cleanup);
    need("curl_easy_setopt", a.easy_setopt);
    need("curl_easy_perform", a.easy_perform);
    need("curl_easy_getinfo", a.easy_getinfo);
    need("curl_easy_strerror", a.easy_strerror);
    need("curl_multi_init", a.multi_init);
    need("curl_multi_cleanup", a.multi_cleanup);
    need("curl_multi_add_handle", a.multi_add_handle);
    need("curl_multi_remove_handle", a.multi_remove_handle);
    need("curl_multi_perform", a.multi_perform);
    need("curl_multi_poll", a.multi_poll);
    need("curl_multi_wakeup", a.multi_wakeup);
    need("curl_multi_info_read", a.multi_info_read);
    need("curl_slist_append", a.slist_append);
    need("curl_slist_free_all", a.slist_free_all);
    if (!ok) return l;
    if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = "libcurl could not start";
        return l;
    }
    l.ok = true;
    return l;
}

}  // namespace

const CurlApi* Curl(std::string* error) {
#ifdef __EMSCRIPTEN__
    // A web page loads no libraries: its web requests go through the browser's fetch
    // (engine/WebClientFetch.cpp); what else would use libcurl says it cannot.
    if (error) *error = "a web page has no libcurl";
    return nullptr;
#endif
    static const Loaded loaded = Load();
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace ws::engine
