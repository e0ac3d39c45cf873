// Web requests against a server on 127.0.0.1 started by the test: outcomes, limits, pictures,
// delivery on the main loop, and shutdown with transfers still running.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../services/LocalHttpServer.h"
#include "EngineFixture.h"
#include "engine/Runtime.h"
#include "engine/WebClient.h"
#include "platform/SceneObjects.h"
#include "platform/Web.h"

namespace ws::test {
namespace {

using Web::Outcome;

// Gives each test its own data directory, runtime and local server. A test starts the runtime,
// registers routes, and asks through the free functions in Web; answers come only while frames
// run, so something has to call Frame, usually Await.
class WebRequestsTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = MakeTempDir("web"); }
    // The runtime has to go first: its data directory is deleted next, and server_ is destroyed
    // with the fixture after that, so no transfer outlives either of them.
    void TearDown() override {
        rt_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Settings are handed over when the runtime is built, so a test that needs other limits must
    // fill them in before calling this.
    engine::Runtime& Start(engine::WebSettings web = {}) {
        engine::RuntimeConfig cfg = test::BareConfig(dir_ / "data");
        cfg.web = web;
        rt_ = std::make_unique<engine::Runtime>(cfg);
        return *rt_;
    }
    // Runs frames until the request is answered (bounded in real time).
    template <class R>
    void Await(const std::shared_ptr<R>& r) {
        // A steady clock keeps the deadline right even if the system time is changed during the
        // run.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!r->isDone() && std::chrono::steady_clock::now() < end) {
            // Waiting only sleeps until an answer is queued, or for 50 ms; the frame after it is
            // what delivers. If another request's answer ended the wait, the loop simply goes
            // round again.
            rt_->web().WaitForDelivery(std::chrono::milliseconds(50));
            rt_->Frame();
        }
        // A fatal failure leaves this function, not the test that called it. It also requires a
        // void return type, which is why callers fetch the answer themselves.
        ASSERT_TRUE(r->isDone()) << "no answer within 20 s";
    }
    Web::TextAnswer Text(const std::string& url) {
        auto r = Web::GetText(url);
        Await(r);
        return r->answer();
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Runtime> rt_;
    LocalHttpServer server_;
};

// The expected size is kept apart from the route's body because a body over the limit is delivered
// as empty text, not cut short.
struct TextCase {
    const char* name;
    HttpRoute route;
    Outcome outcome;
    long status;
    size_t bodySize;  // of the text delivered
};

TEST_F(WebRequestsTest, TextOutcomes) {
    // Must equal the default text limit, since the runtime is started with default settings. A
    // body of 1048576 bytes passes and one more byte fails. Without a declared length, the excess
    // can only be noticed while the body is arriving.
    const size_t limit = 1 << 20;
    const TextCase cases[] = {
        {"ok", HttpRoute(200, "hello, world"), Outcome::Ok, 200, 12},
        {"not-found", HttpRoute(404, "nope"), Outcome::HttpError, 404, 4},
        {"server-error", HttpRoute(500, "boom"), Outcome::HttpError, 500, 4},
        {"exactly-the-limit", HttpRoute(200, std::string(limit, 'a')), Outcome::Ok, 200, limit},
        {"over-the-limit-declared", HttpRoute(200, std::string(limit + 1, 'a')), Outcome::TooLarge, 200, 0},
        {"over-the-limit-streamed", HttpRoute(200, std::string(3 * limit, 'a')).NoLength(), Outcome::TooLarge,
         200, 0},
        {"redirect-to-file", HttpRoute(302, "").Redirect("file:///etc/passwd"), Outcome::BadAddress, 302, 0},
    };
    Start();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Route(std::string("/") + c.name, c.route);
        Web::TextAnswer a = Text(server_.Url(std::string("/") + c.name));
        EXPECT_EQ(a.outcome, c.outcome) << a.Describe();
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.text.size(), c.bodySize);
        // TooLarge and BadAddress count as network errors although a status of 200 or 302 had
        // already come in. An error status such as 404 does not count, and its body is still
        // delivered.
        EXPECT_EQ(a.networkError(), c.outcome != Outcome::Ok && c.outcome != Outcome::HttpError);
        if (c.outcome == Outcome::Ok || c.outcome == Outcome::HttpError) {
            EXPECT_EQ(a.text, c.route.body);
        }
    }
}

TEST_F(WebRequestsTest, RedirectsWithinHttpAreFollowed) {
    Start();
    server_.Route("/moved", HttpRoute(301, "").Redirect(server_.Url("/here")));
    server_.Route("/here", HttpRoute(200, "arrived"));
    Web::TextAnswer a = Text(server_.Url("/moved"));
    EXPECT_EQ(a.outcome, Outcome::Ok) << a.Describe();
    EXPECT_EQ(a.text, "arrived");
}

TEST_F(WebRequestsTest, ConnectionRefused) {
    Start();
    Web::TextAnswer a = Text("http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/x");
    EXPECT_EQ(a.outcome, Outcome::CouldNotConnect) << a.Describe();
    EXPECT_TRUE(a.networkError());
    EXPECT_TRUE(a.text.empty());
}

TEST_F(WebRequestsTest, SlowAnswerTimesOut) {
    engine::WebSettings web;
    // The bound checked below lies between this timeout of 300 ms and the server's delay of 3000
    // ms, so an answer within 2500 ms cannot have come from the server.
    web.timeoutMs = 300;
    Start(web);
    server_.Route("/slow", HttpRoute(200, "late").Delay(3000));
    auto began = std::chrono::steady_clock::now();
    Web::TextAnswer a = Text(server_.Url("/slow"));
    EXPECT_EQ(a.outcome, Outcome::TimedOut) << a.Describe();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(2500));
}

TEST_F(WebRequestsTest, OnlyWebAddressesAreFetched) {
    Start();
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "javascript:alert(1)", "/relative", ""}) {
        SCOPED_TRACE(url);
        // A refused address is still answered through the frame loop like any other request, so
        // Text can wait for it in the usual way.
        EXPECT_EQ(Text(url).outcome, Outcome::BadAddress);
    }
}

TEST_F(WebRequestsTest, OfflineFailsWithoutSending) {
    Start();
    server_.Route("/t", HttpRoute(200, "x"));
    rt_->reachability = Device::Reachability::NotReachable;
    auto r = Web::GetText(server_.Url("/t"));
    rt_->Frame();  // answered in the very next frame, no waiting on the network
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->answer().outcome, Outcome::Offline);
    EXPECT_EQ(server_.TotalHits(), 0);
    // Carrier data counts as being online, and the same runtime sends again without a restart.
    rt_->reachability = Device::Reachability::ViaCarrierData;
    EXPECT_EQ(Text(server_.Url("/t")).outcome, Outcome::Ok);
}

TEST_F(WebRequestsTest, AnswersArriveOnTheMainLoopInALaterFrame) {
    Start();
    server_.Route("/t", HttpRoute(200, "body"));
    std::thread::id ranOn;
    int calls = 0;
    auto r = Web::GetText(server_.Url("/t"), [&](const Web::TextAnswer& a) {
        ++calls;
        ranOn = std::this_thread::get_id();
        EXPECT_EQ(a.text, "body");
    });
    // A request counts as in flight until its answer has been delivered, not just until its
    // transfer ends; the count drops to 0 after the frame below.
    EXPECT_EQ(Web::InFlight(), 1);
    // Even a finished transfer waits for the next frame.
    ASSERT_TRUE(rt_->web().WaitForDelivery(std::chrono::seconds(10)));
    EXPECT_FALSE(r->isDone());
    EXPECT_EQ(calls, 0);
    rt_->Frame();
    EXPECT_TRUE(r->isDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(Web::InFlight(), 0);
}

// Asks in Start and holds the frame until the answer is queued: a local server answering before
// the frame runs its queue.
class AsksAtStart : public Component {
public:
    // The test sets rt and url after adding the component and before the next frame; Start uses
    // both without checking them.
    engine::Runtime* rt = nullptr;
    std::string url;
    std::shared_ptr<const Web::TextRequest> r;
    void Start() override {
        r = Web::GetText(url);
        // Blocks the main loop in the middle of the frame, so the answer is already queued when
        // the rest of this frame runs.
        rt->web().WaitForDelivery(std::chrono::seconds(10));
    }
};

TEST_F(WebRequestsTest, HeadlessAnAnswerToARequestOfThisFrameLandsInTheNextHoweverFast) {
    engine::RuntimeConfig cfg = test::BareConfig(dir_ / "data");
    // This switch sits on the runtime's configuration and not in the web settings, so the runtime
    // is built here instead of through the fixture's Start.
    cfg.lockstepWeb = true;
    rt_ = std::make_unique<engine::Runtime>(cfg);
    server_.Route("/t", HttpRoute(200, "body"));
    rt_->Frame();  // the web client is there and has started a frame
    auto* asker = CreateObject("asker")->AddComponent<AsksAtStart>();
    asker->rt = rt_.get();
    asker->url = server_.Url("/t");
    rt_->Frame();
    ASSERT_TRUE(asker->r);
    // The answer was ready during this frame, yet it must not land until the following one. That
    // makes the delivery frame independent of the server's speed.
    EXPECT_FALSE(asker->r->isDone());
    rt_->Frame();
    EXPECT_TRUE(asker->r->isDone());
    EXPECT_EQ(asker->r->answer().text, "body");
}

TEST_F(WebRequestsTest, RequestsRunSideBySide) {
    Start();
    // The slow request is sent first. If requests ran one after another, it would be done by the
    // time the fast one was answered, and the isDone check between the two waits would fail.
    server_.Route("/slow", HttpRoute(200, "slow").Delay(1500));
    server_.Route("/fast", HttpRoute(200, "fast"));
    auto slow = Web::GetText(server_.Url("/slow"));
    auto fast = Web::GetText(server_.Url("/fast"));
    Await(fast);
    EXPECT_FALSE(slow->isDone());
    Await(slow);
    EXPECT_EQ(slow->answer().text, "slow");
}

TEST_F(WebRequestsTest, PictureDecodes) {
    Start();
    server_.Route("/p.png", HttpRoute(200, TinyPng(), "image/png"));
    auto r = Web::GetPicture(server_.Url("/p.png"));
    Await(r);
    const Web::PictureAnswer& a = r->answer();
    ASSERT_EQ(a.outcome, Outcome::Ok) << a.Describe();
    ASSERT_EQ(a.picture.width, 2);
    ASSERT_EQ(a.picture.height, 1);
    ASSERT_TRUE(a.picture.rgba);
    // An opaque red pixel, then a half-transparent blue one. Blue stays 255 beside an alpha of
    // 128, so colours are not multiplied by alpha.
    EXPECT_EQ(*a.picture.rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_FALSE(a.picture.empty());
}

TEST_F(WebRequestsTest, PicturesThatDoNotDecodeFail) {
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, so 40 bytes keep the
    // picture's size readable and stop 7 bytes into the next chunk.
    std::string truncated = TinyPng().substr(0, 40);
    engine::WebSettings web;
    web.maxPictureSide = 1;  // the 2x1 picture is one pixel too wide
    Start(web);
    server_.Route("/garbage", HttpRoute(200, "<html>not a picture</html>", "image/png"));
    server_.Route("/truncated", HttpRoute(200, truncated, "image/png"));
    server_.Route("/empty", HttpRoute(200, ""));
    server_.Route("/big", HttpRoute(200, TinyPng(), "image/png"));
    for (const char* path : {"/garbage", "/truncated", "/empty", "/big"}) {
        SCOPED_TRACE(path);
        auto r = Web::GetPicture(server_.Url(path));
        Await(r);
        EXPECT_EQ(r->answer().outcome, Outcome::NotAPicture) << r->answer().Describe();
        // The transfer itself succeeded, so a body that cannot be used as a picture is not
        // reported as a network error.
        EXPECT_FALSE(r->answer().networkError());
        EXPECT_TRUE(r->answer().picture.empty());
    }
}

TEST_F(WebRequestsTest, PictureWithErrorStatusIsStillDecoded) {
    Start();
    server_.Route("/404.png", HttpRoute(404, TinyPng(), "image/png"));
    server_.Route("/404.html", HttpRoute(404, "<html>gone</html>", "text/html"));
    auto png = Web::GetPicture(server_.Url("/404.png"));
    auto html = Web::GetPicture(server_.Url("/404.html"));
    Await(png);
    Await(html);
    // The error status decides the outcome when the body decodes, and the picture is delivered
    // with it. When the body does not decode, NotAPicture takes precedence and the 404 remains
    // only in the status.
    EXPECT_EQ(png->answer().outcome, Outcome::HttpError);
    EXPECT_EQ(png->answer().picture.width, 2);
    EXPECT_EQ(html->answer().outcome, Outcome::NotAPicture);
    EXPECT_EQ(html->answer().status, 404);
}

TEST_F(WebRequestsTest, PictureOverTheByteLimitIsStopped) {
    engine::WebSettings web;
    // The test relies on the tiny picture being longer than 50 bytes. As no length is declared,
    // the limit has to act on the bytes received.
    web.maxPictureBytes = 50;
    Start(web);
    server_.Route("/p.png", HttpRoute(200, TinyPng(), "image/png").NoLength());
    auto r = Web::GetPicture(server_.Url("/p.png"));
    Await(r);
    EXPECT_EQ(r->answer().outcome, Outcome::TooLarge);
}

TEST_F(WebRequestsTest, ShutdownWithTransfersRunningDropsThem) {
    Start();
    server_.Route("/slow", HttpRoute(200, "x").Delay(10000));
    bool called = false;
    // Both callbacks write to a local variable by reference, so neither may run once the test has
    // returned. The returned requests are not kept.
    Web::GetText(server_.Url("/slow"), [&](const Web::TextAnswer&) { called = true; });
    Web::GetPicture(server_.Url("/slow"), [&](const Web::PictureAnswer&) { called = true; });
    rt_->Frame();
    auto began = std::chrono::steady_clock::now();
    rt_.reset();  // joins the worker without waiting for the server
    // Three seconds is well under the server's delay of ten, so passing shows that shutdown did
    // not sit out the transfers.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace ws::test
