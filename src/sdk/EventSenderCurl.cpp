// The analytics delivery's sender on the desktop: libcurl, one easy handle kept for the run (its
// connection is reused from batch to batch).
#ifndef __EMSCRIPTEN__
#include "engine/Curl.h"
#include "sdk/EventSender.h"

namespace ws::delivery {

namespace {

// A request running when the game quits is given up once the quit's budget is spent.
int Progress(void* giveUpAt, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes libcurl abort the transfer, so Post ends with status 0 and an error.
    // Until the delivery is stopping, the time holds the largest int64_t and nothing is cut short.
    return NowNs() > static_cast<const std::atomic<int64_t>*>(giveUpAt)->load() ? 1 : 0;
}

// May be called several times for one answer; returning any count but size * n would fail the
// transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

class CurlSender final : public Sender {
public:
    // Takes ownership of `easy` and `headers`; `curl` is only borrowed.
    CurlSender(const engine::CurlApi* curl, CURL* easy, curl_slist* headers)
        : curl_(curl), easy_(easy), headers_(headers) {}
    ~CurlSender() override {
        curl_->easy_cleanup(easy_);
        curl_->slist_free_all(headers_);
    }
    Reply Post(const std::string& body, double budget) override {
        Reply r;
        std::string answer;
        // libcurl keeps this pointer without copying, so `body` must stay alive until easy_perform
        // returns.
        curl_->easy_setopt(easy_, CURLOPT_POSTFIELDS, body.c_str());
        curl_->easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_->easy_setopt(easy_, CURLOPT_WRITEDATA, &answer);
        curl_->easy_setopt(easy_, CURLOPT_TIMEOUT_MS, long(budget * 1000));
        const CURLcode code = curl_->easy_perform(easy_);
        // Only transport failures end here, with status 0. An HTTP refusal such as 503 is CURLE_OK
        // and goes on to have its status read.
        if (code != CURLE_OK) {
            r.error = curl_->easy_strerror(code);
            return r;
        }
        curl_->easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &r.status);
        // libcurl turns a Retry-After date into seconds as well, and gives 0 when the header is
        // absent.
        curl_off_t after = 0;
        curl_->easy_getinfo(easy_, CURLINFO_RETRY_AFTER, &after);
        r.retryAfter = double(after);
        return r;
    }

private:
    const engine::CurlApi* curl_;
    CURL* easy_;
    curl_slist* headers_;
};

}  // namespace

std::unique_ptr<Sender> MakeSender(const std::string& endpoint, double connectTimeout,
                                   const std::atomic<int64_t>* giveUpAt, std::string& why) {
    const engine::CurlApi* curl = engine::Curl(&why);
    CURL* easy = curl ? curl->easy_init() : nullptr;
    if (!easy) {
        if (why.empty()) why = "no transfer could be set up";
        return nullptr;
    }
    curl_slist* headers = curl->slist_append(nullptr, "Content-Type: application/json");
    curl->easy_setopt(easy, CURLOPT_URL, endpoint.c_str());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // a batch goes where it was told
    // Keeps libcurl from using signals for its timeouts, which is unsafe off the main thread.
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeout * 1000));
    // The list is not copied, unlike the URL string, so the sender holds it as long as the handle.
    curl->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl->easy_setopt(easy, CURLOPT_USERAGENT, "wavestrike");
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
    curl->easy_setopt(easy, CURLOPT_XFERINFODATA, const_cast<std::atomic<int64_t>*>(giveUpAt));
    // Progress is called only with this set to 0; by default libcurl skips it.
    curl->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    return std::make_unique<CurlSender>(curl, easy, headers);
}

}  // namespace ws::delivery
#endif
