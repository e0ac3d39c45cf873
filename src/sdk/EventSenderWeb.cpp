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
//
// The save lives in memory and reaches the browser's storage a moment later (web/page.js). A
// batch goes only once the save holding its rows is there: a tab closed before that would come
// back to the save as it was, whose next events would take the numbers, and so the event.ids, of
// events the collector already has, and be dropped there as copies. Kept first, a batch sent from
// a tab that then closes at most goes again, under the same ids. At the game's end the page can
// write nothing until the game is gone: what is left waits in the save for the next visit.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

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

// The page's answer to the last write back asked for: the ask's number once the save is in the
// browser's storage, minus it when the write failed. Static: an answer may come after its sender.
std::atomic<int> g_kept{0};
int g_asked = 0;  // only the delivery's worker asks

}  // namespace

namespace ws::delivery {

namespace {

class XhrSender final : public Sender {
public:
    XhrSender(std::string endpoint, const std::atomic<int64_t>* giveUpAt)
        : endpoint_(std::move(endpoint)), giveUpAt_(giveUpAt) {}
    Reply Post(const std::string& body, double budget) override {
        Reply r;
        const auto start = std::chrono::steady_clock::now();
        if (!KeepSave(budget, r.error)) return r;
        budget -= std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    bool SendsAtQuit() const override { return false; }

private:
    // Asks the page to write the save back and waits for it; false (with `why`) when it failed,
    // took longer than `budget` seconds, or the game is ending (the page's thread is waiting for
    // this one then, and writes nothing until it is done).
    bool KeepSave(double budget, std::string& why) {
        const int ask = ++g_asked;
        // clang-format off
        MAIN_THREAD_ASYNC_EM_ASM({
            var at = $0 >> 2;
            var ask = $1;
            var answer = function(ok) { Atomics.store(HEAP32, at, ok ? ask : -ask); };
            if (Module.saveNow) Module.saveNow(answer); else answer(true);
        }, reinterpret_cast<int*>(&g_kept), ask);
        // clang-format on
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(budget);
        for (;;) {
            const int kept = g_kept.load();
            if (kept == ask) return true;
            if (kept == -ask) {
                why = "the save could not be written to the browser's storage";
                return false;
            }
            if (giveUpAt_ && giveUpAt_->load() != std::numeric_limits<int64_t>::max()) {
                why = "the game ends before its save is in the browser's storage";
                return false;
            }
            if (std::chrono::steady_clock::now() > end) {
                why = "the save did not reach the browser's storage in time";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string endpoint_;
    const std::atomic<int64_t>* giveUpAt_;
};

}  // namespace

std::unique_ptr<Sender> MakeSender(const std::string& endpoint, double, const std::atomic<int64_t>* giveUpAt,
                                   std::string&) {
    return std::make_unique<XhrSender>(endpoint, giveUpAt);
}

}  // namespace ws::delivery
#endif
