// The web requests in a web page: the browser's fetch (Emscripten Fetch) runs each transfer, with
// the limits of the desktop's libcurl path -- the whole-request time limit, the size limits
// (a transfer is dropped as soon as it is known to be too large), http and https only (checked
// before any transfer, in WebClient.cpp). The browser follows redirects itself; a page can read
// only answers whose server allows it (CORS), and any other failure to get an answer is "could
// not connect", as the browser tells no more. Callbacks run on the page's main thread; the answer
// is handed on through the main-loop queue as on the desktop.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <chrono>
#include <cstring>

#include "engine/WebClient.h"

namespace ws::engine {

struct WebClient::Job {
    WebClient* client = nullptr;
    Request request;
    std::chrono::steady_clock::time_point started;
    bool tooLarge = false;
};

WebClient::WebClient(WebSettings settings, std::string userAgent,
                     std::function<void(std::function<void()>)> post, std::function<bool()> online)
    : settings_(settings),
      pictures_(settings.maxPictureMemory),
      userAgent_(std::move(userAgent)),
      post_(std::move(post)),
      online_(std::move(online)) {}

WebClient::~WebClient() {
    // Transfers still running are dropped unanswered: their callbacks find no client and free
    // their job themselves.
    for (auto& job : incoming_) {
        job->client = nullptr;
        (void)job.release();
    }
}

void WebClient::Start(Request r) {
    auto job = std::make_unique<Job>();
    job->client = this;
    job->request = std::move(r);
    job->started = std::chrono::steady_clock::now();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = unsigned(settings_.timeoutMs);
    attr.userData = job.get();
    attr.onsuccess = [](emscripten_fetch_t* f) { Done(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { Done(f, false); };
    // Known too large (by its length, or by what came so far): the answer will be refused. The
    // transfer is left to end by itself (or by the time limit) rather than cut, so its callbacks
    // come once each.
    attr.onprogress = [](emscripten_fetch_t* f) {
        Job* job = static_cast<Job*>(f->userData);
        const uint64_t max = job->request.maxBytes;
        if (f->totalBytes > max || f->dataOffset + f->numBytes > max) job->tooLarge = true;
    };
    Job* raw = job.get();
    incoming_.push_back(std::move(job));
    emscripten_fetch(&attr, raw->request.url.c_str());
}

void WebClient::Done(emscripten_fetch_t* f, bool ok) {
    Job* job = static_cast<Job*>(f->userData);
    WebClient* self = job->client;
    Web::Answer a;
    a.url = job->request.url;
    a.status = f->status;
    std::string body;
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - job->started).count();
    const size_t max = job->request.maxBytes;
    if (job->tooLarge || (ok && f->numBytes > max)) {
        a.outcome = Web::Outcome::TooLarge;
        a.error = "the answer is larger than " + std::to_string(max) + " bytes";
    } else if (ok || f->status >= 400) {
        a.outcome = f->status >= 400 ? Web::Outcome::HttpError : Web::Outcome::Ok;
        if (f->status >= 400) a.error = "the server answered with status " + std::to_string(f->status);
        if (f->data) body.assign(f->data, size_t(f->numBytes));
    } else if (self && elapsedMs >= double(self->settings_.timeoutMs) * 0.95) {
        a.outcome = Web::Outcome::TimedOut;
        a.error = "no answer within " + std::to_string(self->settings_.timeoutMs) + " ms";
    } else {
        a.outcome = Web::Outcome::CouldNotConnect;
        a.error = f->statusText[0] ? f->statusText : "the browser could not fetch it";
    }
    emscripten_fetch_close(f);
    if (!self) {
        delete job;  // the client is gone (its list no longer holds the job)
        return;
    }
    Request request = job->request;
    auto& list = self->incoming_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == job) {
            list.erase(it);
            break;
        }
    self->Answer(request, std::move(a), std::move(body));
}

}  // namespace ws::engine
#endif
