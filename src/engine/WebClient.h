#pragma once
// The web requests behind platform/Web.h: one worker thread runs every transfer with libcurl's
// multi interface, so a slow answer never holds up the others (in a web page the browser's fetch
// runs them instead, with the same limits and refusals: engine/WebClientFetch.cpp). Only plain data crosses
// threads: the main loop hands the worker (id, address, limits); the worker hands each finished answer back
// through the runtime's main-loop queue, where the caller's callback runs. The callbacks themselves never
// leave the main loop.
//
// The thread starts with the first request and is stopped and joined when the client is
// destroyed (with its runtime); transfers still running then are dropped unanswered.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/PictureBudget.h"
#include "engine/WebSettings.h"
#include "platform/Web.h"

#ifdef __EMSCRIPTEN__
struct emscripten_fetch_t;
#endif

namespace ws::engine {

class WebClient {
public:
    // `post` hands work to the main loop (thread-safe); `online` is asked on the main loop.
    WebClient(WebSettings settings, std::string userAgent, std::function<void(std::function<void()>)> post,
              std::function<bool()> online);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Main loop only. The callback runs on the main loop in a later frame.
    void GetText(std::string url, std::function<void(Web::TextAnswer)> done);
    void GetPicture(std::string url, std::function<void(Web::PictureAnswer)> done);

    // Requests sent and not yet delivered.
    int inFlight() const { return int(pending_.size()); }
    // Blocks until an answer is waiting in the main-loop queue, or the time is up (main loop).
    bool WaitForDelivery(std::chrono::milliseconds max);
    // Main loop: blocks until every request in flight has its answer queued for the main loop
    // (or `max` passes). Headless runs call it each frame, so an answer always lands in the frame
    // after its request and a run does not depend on the network's timing.
    bool WaitForAllAnswers(std::chrono::milliseconds max);
    // Main loop, headless runs, each frame after the wait above: an answer to a request made from
    // here on waits for the next frame, even one that comes before this frame runs its queue (a
    // local server answering a request made in an object's Start).
    void FrameStarts();
    const WebSettings& settings() const { return settings_; }
    // Pixel memory held by the pictures this client decoded that are still alive.
    const PictureBudget& pictureMemory() const { return pictures_; }

private:
    enum class Kind { Text, Picture };
    struct Job;  // worker side
    struct Pending {
        std::function<void(Web::TextAnswer)> text;
        std::function<void(Web::PictureAnswer)> picture;
    };

    // What a transport is handed: checked, and with its size limit.
    struct Request {
        uint64_t id = 0;
        Kind kind = Kind::Text;
        std::string url;
        size_t maxBytes = 0;
    };
    uint64_t Submit(Kind kind, std::string url, Pending p);
    void Start(Request request);  // the transport's part of Submit
    // Finishes a request without a transfer (offline, bad address): delivered next frame.
    void FailSoon(uint64_t id, Kind kind, Web::Outcome outcome, std::string url, std::string error);
    // Main loop: runs and forgets the callback of request `id`.
    void DeliverText(uint64_t id, Web::TextAnswer a);
    void DeliverPicture(uint64_t id, Web::PictureAnswer a);
    void Hand(std::function<void()> work);  // worker or main -> main loop, counted for WaitForDelivery
    void HandAnswer(uint64_t id, std::function<void()> deliver);  // a transfer's answer, see FrameStarts
    void Run();                                                   // the worker
    void Finish(Job& job, int curlCode);                          // worker
    // Hands a finished transfer's answer (status 0: none came) back to the main loop.
    void Answer(const Request& r, Web::Answer a, std::string body);
#ifdef __EMSCRIPTEN__
    static void Done(emscripten_fetch_t* fetch, bool ok);  // the page's fetch ended
#endif

    WebSettings settings_;
    PictureBudget pictures_;  // taken by the worker, given back wherever a picture dies
    std::string userAgent_;
    std::function<void(std::function<void()>)> post_;
    std::function<bool()> online_;

    // main loop only
    uint64_t nextId_ = 1;
    std::map<uint64_t, Pending> pending_;
    uint64_t frameStart_ = 0;  // the first request of this frame (FrameStarts); 0: not asked

    // shared with the worker, under mutex_
    std::mutex mutex_;
    std::condition_variable delivered_;
    std::vector<std::unique_ptr<Job>> incoming_;
    bool stop_ = false;
    int waiting_ = 0;  // answers handed to the main loop and not yet run

    void* multi_ = nullptr;  // CURLM*, made before the thread starts and freed after it is joined
    std::thread worker_;
};

}  // namespace ws::engine
