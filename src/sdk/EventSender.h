#pragma once
// How a batch of the analytics delivery (EventDelivery.h) reaches the collector: one POST at a
// time, on the delivery's worker, which it blocks until the answer or the time limit. The loop
// and its rules are EventDelivery's; a sender only carries a body and brings back the answer.
//
//   desktop   libcurl (EventSenderCurl.cpp)
//   web page  the browser's XMLHttpRequest, synchronous on the worker (EventSenderWeb.cpp): the
//             worker is a Web Worker, where a blocking request is allowed and the page's main
//             thread never waits for it
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ws::delivery {

struct Reply {
    long status = 0;        // the HTTP status; 0 when no answer came
    std::string error;      // why no answer came, in a few words (never the address)
    double retryAfter = 0;  // seconds the collector asked to wait (Retry-After); 0 when it did not
};

class Sender {
public:
    virtual ~Sender() = default;
    // POSTs `body` (application/json) to the endpoint; gives up after `budget` seconds.
    virtual Reply Post(const std::string& body, double budget) = 0;
    // The rows of an answered batch are out of the store. A web page then writes its save back
    // to the browser's storage at once rather than within the second: a page closed before that
    // would find the batch again at its next visit and send it twice.
    virtual void Deleted() {}
    // Whether what is left goes at the game's end, within the quit budget. A web page's does not:
    // its sender needs the page's own thread, which is waiting for the delivery to end then.
    virtual bool SendsAtQuit() const { return true; }
};

// The steady clock in nanoseconds, the unit of `giveUpAt`.
int64_t NowNs();

// A sender to `endpoint` (checked by EventDelivery::CheckEndpoint), or null with `why`. A request
// still under way when the steady clock passes `giveUpAt` (NowNs) is given up where the
// transport allows it (libcurl does; a browser's blocking request runs to its own time limit).
std::unique_ptr<Sender> MakeSender(const std::string& endpoint, double connectTimeout,
                                   const std::atomic<int64_t>* giveUpAt, std::string& why);

}  // namespace ws::delivery
