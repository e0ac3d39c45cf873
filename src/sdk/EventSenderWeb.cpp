// The analytics delivery's sender in a web page: the browser's XMLHttpRequest, synchronous, on
// the delivery's worker (a Web Worker, where a blocking request is allowed; the page's main
// thread never waits for it). Emscripten's fetch has a synchronous mode too, but it sets no time
// limit on it, and a collector that never answers would hold the worker for good.
//
// The collector is another origin than the page: it must allow the page's origin (CORS; a
// preflight comes first, for the JSON body) and expose Retry-After for the back-off to see it.
// A request the browser refuses or cannot make tells the page no more than that: the error is
// "the browser could not reach the collector", whatever the cause (no network, refused by CORS,
// nothing listening).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>

#include "sdk/EventSender.h"

namespace {

// Returns the status (0: no answer; then `error` gets the browser's name for the failure) and
// writes Retry-After's seconds (delta or date) to `retryAfter`.
// clang-format off
EM_JS(int, ws_delivery_post, (const char* url, const char* body, int length, int timeoutMs,
                              double* retryAfter, char* error, int errorSize), {
  HEAPF64[retryAfter >> 3] = 0;
  var xhr = new XMLHttpRequest();
  try {
    xhr.open("POST", UTF8ToString(url), false);
    xhr.timeout = timeoutMs;
    xhr.setRequestHeader("Content-Type", "application/json");
    xhr.send(HEAPU8.slice(body, body + length));
  } catch (e) {
    stringToUTF8(String((e && e.name) || "Error"), error, errorSize);
    return 0;
  }
  var after = xhr.getResponseHeader("Retry-After");
  if (after) {
    var n = Number(after);
    var s = isNaN(n) ? (Date.parse(after) - Date.now()) / 1000 : n;
    if (s > 0 && isFinite(s)) HEAPF64[retryAfter >> 3] = s;
  }
  return xhr.status;
});
// clang-format on

}  // namespace

namespace ws::delivery {

namespace {

class XhrSender final : public Sender {
public:
    explicit XhrSender(std::string endpoint) : endpoint_(std::move(endpoint)) {}
    Reply Post(const std::string& body, double budget) override {
        Reply r;
        char error[64] = {};
        double after = 0;
        const int timeoutMs = int(std::clamp(budget, 0.05, 3600.0) * 1000);
        r.status = ws_delivery_post(endpoint_.c_str(), body.data(), int(body.size()), timeoutMs, &after,
                                    error, int(sizeof error));
        r.retryAfter = after;
        if (r.status == 0) {
            const std::string name = error;
            r.error = name == "TimeoutError" ? "no answer in time"
                                             : "the browser could not reach the collector (" + name + ")";
        }
        return r;
    }
    void Deleted() override {
        MAIN_THREAD_ASYNC_EM_ASM({
            if (Module.saveSoon) Module.saveSoon();
        });
    }

private:
    std::string endpoint_;
};

}  // namespace

std::unique_ptr<Sender> MakeSender(const std::string& endpoint, double, const std::atomic<int64_t>*,
                                   std::string&) {
    return std::make_unique<XhrSender>(endpoint);
}

}  // namespace ws::delivery
#endif
