/*
 * Fetches texts and pictures over http and https without holding up the main loop. A request gets
 * an id and an entry in pending_, is refused at once or handed to the transport, and comes back
 * through post_ as work that looks the id up and calls its callback. With libcurl, one worker
 * thread drives the transfers and decodes the pictures. pending_ and the callbacks stay with the
 * caller's thread and have no lock, while mutex_ guards what both threads touch: incoming_, stop_
 * and waiting_. So post_ must run its work on the thread that makes the requests.
 */
#include "engine/WebClient.h"

#include <algorithm>
#include <cctype>

#ifndef __EMSCRIPTEN__
#include "engine/Curl.h"
#endif
#include "engine/WebPictureDecoder.h"

namespace ws::engine {

namespace {

bool HasWebScheme(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

// ---- libcurl's transport (a page's is engine/WebClientFetch.cpp) ------------------------------
#ifndef __EMSCRIPTEN__
struct WebClient::Job {
    Request request;
    // worker only
    CURL* easy = nullptr;
    std::string body;
    // libcurl reports a stop by the write callback as CURLE_WRITE_ERROR; this tells Finish that
    // the size limit was the cause.
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

WebClient::WebClient(WebSettings settings, std::string userAgent,
                     std::function<void(std::function<void()>)> post, std::function<bool()> online)
    : settings_(settings),
      pictures_(settings.maxPictureMemory),
      userAgent_(std::move(userAgent)),
      post_(std::move(post)),
      online_(std::move(online)) {}

WebClient::~WebClient() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        // The worker may be asleep in multi_poll for up to a second; the wake-up lets it see stop_
        // now. It must be joined before multi_cleanup, as it uses the handle until its end.
        Curl()->multi_wakeup(static_cast<CURLM*>(multi_));
        worker_.join();
    }
    if (multi_) Curl()->multi_cleanup(static_cast<CURLM*>(multi_));
}
#endif

void WebClient::GetText(std::string url, std::function<void(Web::TextAnswer)> done) {
    Pending p;
    p.text = std::move(done);
    Submit(Kind::Text, std::move(url), std::move(p));
}

void WebClient::GetPicture(std::string url, std::function<void(Web::PictureAnswer)> done) {
    Pending p;
    p.picture = std::move(done);
    Submit(Kind::Picture, std::move(url), std::move(p));
}

// The entry is made before the checks, so a refused request is answered by the same path as a
// fetched one. Without an online_ function the device counts as online.
uint64_t WebClient::Submit(Kind kind, std::string url, Pending p) {
    uint64_t id = nextId_++;
    pending_.emplace(id, std::move(p));
    if (online_ && !online_()) {
        FailSoon(id, kind, Web::Outcome::Offline, std::move(url), "the device is offline");
        return id;
    }
    if (!HasWebScheme(url)) {
        FailSoon(id, kind, Web::Outcome::BadAddress, std::move(url),
                 "only http and https addresses are fetched");
        return id;
    }
    Start(
        {id, kind, std::move(url), kind == Kind::Text ? settings_.maxTextBytes : settings_.maxPictureBytes});
    return id;
}

#ifndef __EMSCRIPTEN__
void WebClient::Start(Request r) {
    const uint64_t id = r.id;
    const Kind kind = r.kind;
    auto job = std::make_unique<Job>();
    job->request = std::move(r);
    if (!worker_.joinable()) {
        // The first request loads libcurl, here on the main loop before the worker exists.
        std::string why;
        const CurlApi* curl = Curl(&why);
        multi_ = curl ? curl->multi_init() : nullptr;
        // A failed start leaves worker_ unstarted, so the next request tries again.
        if (!multi_) {
            FailSoon(
                id, kind, Web::Outcome::Failed, std::move(job->request.url),
                why.empty() ? "the web client could not start" : "the web client could not start: " + why);
            return;
        }
        worker_ = std::thread([this] { Run(); });
    }
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(std::move(job));
    }
    // A wake-up sent while the worker is not polling is kept for its next multi_poll, so a request
    // queued just before it sleeps does not wait out the poll.
    Curl()->multi_wakeup(static_cast<CURLM*>(multi_));
}
#endif

void WebClient::FailSoon(uint64_t id, Kind kind, Web::Outcome outcome, std::string url, std::string error) {
    if (kind == Kind::Text) {
        Web::TextAnswer a;
        a.outcome = outcome;
        a.url = std::move(url);
        a.error = std::move(error);
        Hand([this, id, a = std::move(a)]() mutable { DeliverText(id, std::move(a)); });
    } else {
        Web::PictureAnswer a;
        a.outcome = outcome;
        a.url = std::move(url);
        a.error = std::move(error);
        Hand([this, id, a = std::move(a)]() mutable { DeliverPicture(id, std::move(a)); });
    }
}

// Passes work to the owner's loop through post_. waiting_ counts the work posted and not yet
// begun, which is what the two waits below look at.
void WebClient::Hand(std::function<void()> work) {
    post_([this, work = std::move(work)] {
        {
            std::lock_guard lock(mutex_);
            --waiting_;
        }
        work();
    });
    {
        std::lock_guard lock(mutex_);
        ++waiting_;
    }
    delivered_.notify_all();
}

bool WebClient::WaitForDelivery(std::chrono::milliseconds max) {
    std::unique_lock lock(mutex_);
    return delivered_.wait_for(lock, max, [this] { return waiting_ > 0; });
}

// An entry leaves pending_ only when its answer is delivered, so answers already posted count on
// both sides: with 3 pending and 1 posted, this waits for 2 more. It runs no answers itself; false
// means the time ran out first.
bool WebClient::WaitForAllAnswers(std::chrono::milliseconds max) {
    const size_t inFlightNow = pending_.size();
    std::unique_lock lock(mutex_);
    return delivered_.wait_for(lock, max, [&] { return size_t(waiting_) >= inFlightNow; });
}

void WebClient::DeliverText(uint64_t id, Web::TextAnswer a) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    // Taken out and erased before the call, because the callback may make a new request and so
    // change pending_.
    auto done = std::move(it->second.text);
    pending_.erase(it);
    if (done) done(std::move(a));
}

void WebClient::DeliverPicture(uint64_t id, Web::PictureAnswer a) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    auto done = std::move(it->second.picture);
    pending_.erase(it);
    if (done) done(std::move(a));
}

#ifndef __EMSCRIPTEN__
// ---- the worker -------------------------------------------------------------------------------

void WebClient::Run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Job>> active;
    auto write = +[](char* data, size_t size, size_t count, void* user) -> size_t {
        auto* job = static_cast<Job*>(user);
        size_t n = size * count;
        // The limit itself is allowed: with maxBytes 100 and 90 held, 10 more are taken and 20
        // more are refused. This also catches answers that announce no length for
        // CURLOPT_MAXFILESIZE_LARGE to test.
        if (job->body.size() + n > job->request.maxBytes) {
            job->tooLarge = true;
            return 0;  // stops the transfer
        }
        job->body.append(data, n);
        return n;
    };
    while (true) {
        std::vector<std::unique_ptr<Job>> fresh;
        {
            std::lock_guard lock(mutex_);
            // Transfers still under way get no Finish, so their callbacks are not called.
            if (stop_) break;
            fresh.swap(incoming_);
        }
        for (auto& job : fresh) {
            CURL* e = Curl()->easy_init();
            if (!e) {
                Finish(*job, CURLE_FAILED_INIT);
                continue;
            }
            job->easy = e;
            Curl()->easy_setopt(e, CURLOPT_URL, job->request.url.c_str());
            Curl()->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
            // Submit saw only the first address; this keeps a redirect from leading to another
            // scheme such as file.
            Curl()->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            Curl()->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            Curl()->easy_setopt(e, CURLOPT_MAXREDIRS, settings_.maxRedirects);
            // Without this, libcurl may use signals for timeouts, which does not suit a program
            // with several threads.
            Curl()->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            Curl()->easy_setopt(e, CURLOPT_TIMEOUT_MS, settings_.timeoutMs);
            Curl()->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings_.connectTimeoutMs);
            Curl()->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(job->request.maxBytes));
            Curl()->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
            Curl()->easy_setopt(e, CURLOPT_USERAGENT, userAgent_.c_str());
            Curl()->easy_setopt(e, CURLOPT_WRITEFUNCTION, write);
            Curl()->easy_setopt(e, CURLOPT_WRITEDATA, job.get());
            Curl()->easy_setopt(e, CURLOPT_ERRORBUFFER, job->errorText);
            Curl()->easy_setopt(e, CURLOPT_PRIVATE, job.get());
            if (Curl()->multi_add_handle(multi, e) != CURLM_OK) {
                Finish(*job, CURLE_FAILED_INIT);
                Curl()->easy_cleanup(e);
                continue;
            }
            // The handle holds pointers into the job (its error text, the job itself), so the job
            // must stay put until easy_cleanup; the unique_ptr keeps its address when the vector
            // grows.
            active.push_back(std::move(job));
        }
        int running = 0;
        Curl()->multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = Curl()->multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* e = msg->easy_handle;
            CURLcode code = msg->data.result;
            auto it = std::find_if(active.begin(), active.end(), [e](auto& j) { return j->easy == e; });
            if (it == active.end()) continue;
            // Finish comes first because it reads the status from the handle. The code was copied
            // out above, as msg is not valid after multi_remove_handle.
            Finish(**it, code);
            Curl()->multi_remove_handle(multi, e);
            Curl()->easy_cleanup(e);
            active.erase(it);
        }
        Curl()->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& job : active) {
        Curl()->multi_remove_handle(multi, job->easy);
        Curl()->easy_cleanup(job->easy);
    }
}

void WebClient::Finish(Job& job, int curlCode) {
    Web::Answer a;
    a.url = job.request.url;
    auto code = static_cast<CURLcode>(curlCode);
    if (code == CURLE_OK) {
        long status = 0;
        Curl()->easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
        a.status = status;
        // A status from 400 up is still a complete answer, so its body is kept; the failures below
        // drop theirs.
        a.outcome = status >= 400 ? Web::Outcome::HttpError : Web::Outcome::Ok;
        if (status >= 400) a.error = "the server answered with status " + std::to_string(status);
    } else {
        std::string detail = job.errorText[0] ? job.errorText : Curl()->easy_strerror(code);
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                a.outcome = Web::Outcome::TimedOut;
                break;
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_CONNECT:
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
                a.outcome = Web::Outcome::CouldNotConnect;
                break;
            case CURLE_FILESIZE_EXCEEDED:
                a.outcome = Web::Outcome::TooLarge;
                break;
            case CURLE_WRITE_ERROR:
                a.outcome = job.tooLarge ? Web::Outcome::TooLarge : Web::Outcome::Failed;
                break;
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT:
                a.outcome = Web::Outcome::BadAddress;
                break;
            default:
                a.outcome = Web::Outcome::Failed;
                break;
        }
        if (a.outcome == Web::Outcome::TooLarge)
            detail = "the answer is larger than " + std::to_string(job.request.maxBytes) + " bytes";
        a.error = detail;
        // A transfer can fail after the status came, for example 200 and then a timeout; with no
        // answer it stays 0. The handle is null when easy_init failed.
        if (job.easy) {
            long status = 0;
            Curl()->easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
            a.status = status;
        }
        job.body.clear();
    }
    Answer(job.request, std::move(a), std::move(job.body));
    job.body.clear();
}
#endif

void WebClient::FrameStarts() { frameStart_ = nextId_; }

// Keeps an answer from arriving in the frame that asked for it, however fast it came. With
// frameStart_ 5, the answer to id 4 is delivered, and the one to id 5 is posted once more and then
// delivered without a second check. The test sits inside the posted work, so the worker does not
// read frameStart_; 0 turns it off.
void WebClient::HandAnswer(uint64_t id, std::function<void()> deliver) {
    Hand([this, id, deliver = std::move(deliver)]() mutable {
        if (frameStart_ != 0 && id >= frameStart_)
            Hand(std::move(deliver));  // asked for this frame: the next frame takes it
        else
            deliver();
    });
}

void WebClient::Answer(const Request& r, Web::Answer a, std::string body) {
    const uint64_t id = r.id;
    if (a.outcome != Web::Outcome::Ok && a.outcome != Web::Outcome::HttpError) body.clear();
    if (r.kind == Kind::Text) {
        Web::TextAnswer t;
        static_cast<Web::Answer&>(t) = std::move(a);
        t.text = std::move(body);
        HandAnswer(id, [this, id, t = std::move(t)]() mutable { DeliverText(id, std::move(t)); });
        return;
    }
    Web::PictureAnswer p;
    static_cast<Web::Answer&>(p) = std::move(a);
    if (!p.networkError()) {
        std::string why;
        // An error page that does not decode becomes NotAPicture, but its error keeps the status:
        // "status 404, and " before the decoder's reason.
        if (!WebPictureDecoder::Decode(body, settings_.maxPictureSide, pictures_, p.url, p.picture, why)) {
            p.outcome = Web::Outcome::NotAPicture;
            p.error = p.status >= 400 ? "status " + std::to_string(p.status) + ", and " + why : why;
        }
    }
    HandAnswer(id, [this, id, p = std::move(p)]() mutable { DeliverPicture(id, std::move(p)); });
}

}  // namespace ws::engine
