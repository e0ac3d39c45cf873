// The delivery loop against the local collector (scripts/collector.py): batches, failures and
// their retries, bad batches, no network, a lost answer sent again, the store's cap.
#include "sdk/EventDelivery.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Curl.h"
#include "sdk/EventStore.h"
#include "support/Child.h"
#include "support/PowerCutShim.h"
#include "support/TestFiles.h"

extern char** environ;

namespace ws {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A port nothing listens on (taken, then let go).
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// The collector as a child process; its stats and controls over HTTP.
class Collector {
public:
    Collector(const fs::path& dir, int port = 0) : dir_(dir) {
        fs::remove(dir / "port");
        const std::string script = std::string(WS_SOURCE_DIR) + "/scripts/collector.py";
        const std::string store = (dir / "store.jsonl").string(), portFile = (dir / "port").string(),
                          portText = std::to_string(port);
        std::vector<std::string> args = {"python3",     script,   "--store", store,
                                         "--port-file", portFile, "--port",  portText};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawnp(&pid_, "python3", nullptr, nullptr, argv.data(), environ);
        for (int i = 0; i < 200 && !fs::exists(dir / "port"); ++i) std::this_thread::sleep_for(25ms);
        port_ = std::stoi(test::ReadAll(dir / "port"));
    }
    ~Collector() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/logs"; }
    nlohmann::json Stats() { return nlohmann::json::parse(Http("/stats", "")); }
    void Control(const std::string& json) { Http("/control", json); }
    // Every line of the store file, by event id.
    std::vector<nlohmann::json> Stored() {
        std::vector<nlohmann::json> out;
        std::istringstream in(test::ReadAll(dir_ / "store.jsonl"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }

private:
    std::string Http(const std::string& path, const std::string& post) {
        const engine::CurlApi* c = engine::Curl();
        CURL* e = c->easy_init();
        std::string out, url = "http://127.0.0.1:" + std::to_string(port_) + path;
        c->easy_setopt(e, CURLOPT_URL, url.c_str());
        if (!post.empty()) c->easy_setopt(e, CURLOPT_POSTFIELDS, post.c_str());
        c->easy_setopt(
            e, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* o) {
                static_cast<std::string*>(o)->append(d, s * n);
                return s * n;
            });
        c->easy_setopt(e, CURLOPT_WRITEDATA, &out);
        c->easy_perform(e);
        c->easy_cleanup(e);
        return out;
    }
    fs::path dir_;
    pid_t pid_ = 0;
    int port_ = 0;
};

// Waits (real time) until `done` holds; false when it does not after `limit`.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class EventDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(engine::Curl(), nullptr);
        dir_ = test::MakeTempDir("delivery");
        lines_.clear();
        store_ = std::make_unique<EventStore>((dir_ / "analytics.db").string(), [](const std::string&) {});
    }
    void TearDown() override {
        delivery_.reset();
        store_.reset();
        fs::remove_all(dir_);
    }
    // Quick timings so a test takes well under a second of waiting per retry.
    static EventDelivery::Settings Fast(const std::string& endpoint) {
        EventDelivery::Settings s;
        s.endpoint = endpoint;
        s.interval = 0.05;
        s.maxBackoff = 0.2;
        s.timeout = 2;
        return s;
    }
    void Start(EventDelivery::Settings s) {
        delivery_ = std::make_unique<EventDelivery>((dir_ / "analytics.db").string(), s, "session-1", "9.9.9",
                                                    0, [this](const std::string& line) {
                                                        std::lock_guard lock(m_);
                                                        lines_.push_back(line);
                                                    });
    }
    void Append(int n, const std::string& name = "Probe") {
        for (int i = 0; i < n; ++i) store_->Append(name, 1.0e9 + i);
        store_->Drain();
    }
    // Waits (real time) until the store is empty; false when it is not after `limit`.
    bool Delivered(std::chrono::milliseconds limit = 15000ms) { return Emptied(*store_, limit); }
    static bool Emptied(EventStore& store, std::chrono::milliseconds limit = 15000ms) {
        return WaitFor([&] { return store.All().empty(); }, limit);
    }
    int LinesWith(const std::string& text) {
        std::lock_guard lock(m_);
        int n = 0;
        for (const auto& l : lines_) n += l.find(text) != std::string::npos;
        return n;
    }

    fs::path dir_;
    std::unique_ptr<EventStore> store_;
    std::unique_ptr<EventDelivery> delivery_;
    std::mutex m_;
    std::vector<std::string> lines_;
};

TEST_F(EventDeliveryTest, BatchesOfAtMost500ArriveOnceAsOtlpLogsAndLeaveTheStore) {
    Collector c(dir_);
    Append(1200);
    Start(Fast(c.Url()));
    ASSERT_TRUE(Delivered());
    auto st = c.Stats();
    EXPECT_EQ(st["stored"], 1200);
    EXPECT_EQ(st["duplicates"], 0);
    EXPECT_LE(st["largest_batch"], 500);
    EXPECT_GE(st["requests"], 3);
    EXPECT_EQ(delivery_->stats().sent, 1200);
    auto rows = c.Stored();
    ASSERT_EQ(rows.size(), 1200u);
    EXPECT_EQ(rows[0]["name"], "Probe");
    EXPECT_EQ(rows[0]["session"], "session-1");
    EXPECT_EQ(rows[0]["version"], "9.9.9");
    EXPECT_NEAR(rows[0]["time"].get<double>(), 1.0e9, 1e-3);
}

// Events stored while a batch is on its way are not in it: its 2xx leaves them. The next batch
// waits for the interval, unless the game asks for it (pause, quit).
TEST_F(EventDeliveryTest, A2xxDeletesOnlyItsOwnRowsAndTheNextBatchWaitsUntilAsked) {
    Collector c(dir_);
    c.Control(R"({"mode": "stall", "seconds": 1, "count": 1})");
    Append(60);
    auto s = Fast(c.Url());
    s.interval = 60;
    Start(s);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (c.Stats()["in_flight"] == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    Append(10, "During");
    while (delivery_->stats().batches == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(delivery_->stats().batches, 1);
    auto rows = store_->All();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front().name, "During");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(c.Stats()["requests"], 1) << "the next batch waits for the interval";
    delivery_->SendNow();
    ASSERT_TRUE(Delivered(5000ms));
    auto st = c.Stats();
    EXPECT_EQ(st["requests"], 2);
    EXPECT_EQ(st["stored"], 70);
    EXPECT_EQ(st["duplicates"], 0);
}

TEST_F(EventDeliveryTest, FailedSendsKeepTheRowsAndTryAgainUntilTheyArrive) {
    for (const char* mode : {"503", "500", "429", "404", "drop"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        Collector c(dir_);
        c.Control(std::string(R"({"mode": ")") + mode + R"(", "count": 3})");
        Append(40);
        Start(Fast(c.Url()));
        ASSERT_TRUE(Delivered());
        EXPECT_EQ(c.Stats()["stored"], 40);
        EXPECT_EQ(delivery_->stats().failures, 3);
        EXPECT_EQ(delivery_->stats().droppedBad, 0);
        EXPECT_EQ(LinesWith("sending failed"), 1);  // one line for the streak, one when it recovers
        EXPECT_EQ(LinesWith("sending works again"), 1);
    }
}

TEST_F(EventDeliveryTest, ABatchTheCollectorCallsBadIsDroppedWithOneLine) {
    for (const char* mode : {"400", "413"}) {
        SCOPED_TRACE(mode);
        TearDown();
        SetUp();
        Collector c(dir_);
        c.Control(std::string(R"({"mode": ")") + mode + R"(", "count": 1})");
        Append(30);
        Start(Fast(c.Url()));
        ASSERT_TRUE(Delivered());
        EXPECT_EQ(delivery_->stats().droppedBad, 30);
        EXPECT_EQ(c.Stats()["stored"], 0);
        EXPECT_EQ(LinesWith("refused a batch of 30 events as bad"), 1);
        Append(5, "After");  // the next batch goes as usual
        ASSERT_TRUE(Delivered());
        EXPECT_EQ(c.Stats()["stored"], 5);
    }
}

TEST_F(EventDeliveryTest, WithoutNetworkEverythingStaysUntilTheCollectorIsThere) {
    const int port = FreePort();
    Append(25);
    auto s = Fast("http://127.0.0.1:" + std::to_string(port) + "/v1/logs");
    Start(s);
    EXPECT_FALSE(Delivered(600ms));
    EXPECT_EQ(store_->All().size(), 25u);
    EXPECT_GE(delivery_->stats().failures, 1);
    Collector c(dir_, port);  // the network comes back
    ASSERT_TRUE(Delivered());
    EXPECT_EQ(c.Stats()["stored"], 25);
}

TEST_F(EventDeliveryTest, AnAnswerLostInAStallIsSentAgainAndKeptOnce) {
    Collector c(dir_);
    c.Control(R"({"mode": "stall", "seconds": 2, "count": 1})");
    Append(60);
    auto s = Fast(c.Url());
    s.timeout = 0.5;  // the sender gives up before the stalled answer comes
    Start(s);
    ASSERT_TRUE(Delivered());
    auto st = c.Stats();
    EXPECT_EQ(st["stored"], 60);
    EXPECT_EQ(st["duplicates"], 60);  // the whole batch came twice, and is kept once
    EXPECT_EQ(c.Stored().size(), 60u);
}

TEST_F(EventDeliveryTest, PastTheCapTheOldestRowsGoWithOneLine) {
    const std::string name(200, 'x');
    Append(4000, name);         // about 1 MB
    EventDelivery::Settings s;  // no endpoint: the cap holds all the same
    s.capBytes = 256 * 1024;
    Start(s);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (delivery_->stats().droppedCap == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    const auto rows = store_->All();
    ASSERT_LT(rows.size(), 4000u);
    EXPECT_EQ(int64_t(4000 - rows.size()), delivery_->stats().droppedCap.load());
    EXPECT_EQ(rows.back().seq, 4000);  // the newest stay
    EXPECT_GT(rows.front().seq, 1);
    EXPECT_LT(rows.size() * (name.size() + 16), size_t(s.capBytes));
    EXPECT_EQ(LinesWith("oldest events were dropped"), 1);
}

// Rows this run cannot take out of the store (here a trigger refuses the delete): a batch sent
// from them would go again at every try. It goes once; sending stops for the run.
TEST_F(EventDeliveryTest, ABatchThatCannotBeTakenOutOfTheStoreIsNotSentAgainAndAgain) {
    Collector c(dir_);
    Append(20);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "analytics.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TRIGGER kept BEFORE DELETE ON events BEGIN SELECT RAISE(ABORT, 'kept'); "
                         "END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    Start(Fast(c.Url()));
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (c.Stats()["requests"] == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(600ms);  // a dozen intervals: time to send it again, were it sent again
    delivery_->SendNow();
    std::this_thread::sleep_for(200ms);
    auto st = c.Stats();
    EXPECT_EQ(st["requests"], 1);
    EXPECT_EQ(st["duplicates"], 0);
    EXPECT_EQ(store_->All().size(), 20u);  // kept for the next run
    EXPECT_EQ(LinesWith("could not be deleted from the store"), 1);
}

// A store this process may only read (a folder or file of another user's): nothing is sent from
// it, since what was sent could not be deleted; the rows stay for a run that can write them.
TEST_F(EventDeliveryTest, AReadOnlyStoreSendsNothingAndKeepsItsRowsWithOneLine) {
    Collector c(dir_);
    Append(15);
    store_.reset();
    fs::permissions(dir_, fs::perms::all);
    fs::permissions(dir_ / "analytics.db", fs::perms::owner_read | fs::perms::owner_write |
                                               fs::perms::group_read | fs::perms::others_read);
    const std::string url = c.Url();
    const std::string outcome = test::RunInChild([&]() -> std::string {
        if (!test::AsUnprivilegedUser()) return "skip";
        std::mutex m;
        std::vector<std::string> lines;
        {
            EventDelivery d((dir_ / "analytics.db").string(), Fast(url), "session-2", "9.9.9", 0,
                            [&](const std::string& l) {
                                std::lock_guard lock(m);
                                lines.push_back(l);
                            });
            std::this_thread::sleep_for(300ms);
            d.SendNow();
            std::this_thread::sleep_for(300ms);
        }
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    });
    if (outcome == "skip") GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(std::count(outcome.begin(), outcome.end(), '\n'), 1) << outcome;
    EXPECT_NE(outcome.find("events are not sent this run: the event store cannot be written"),
              std::string::npos)
        << outcome;
    EXPECT_EQ(c.Stats()["requests"], 0);
    store_ = std::make_unique<EventStore>((dir_ / "analytics.db").string(), [](const std::string&) {});
    EXPECT_EQ(store_->All().size(), 15u);
}

// The power goes while the collector holds a batch it has not answered yet. The next run's
// events must not come with the ids of those it holds: it keeps each id once and would drop them.
TEST_F(EventDeliveryTest, APowerCutWhileABatchIsOutGivesNoLaterEventTheIdOfOneSent) {
    const fs::path before = dir_ / "before", after = dir_ / "after";
    fs::create_directories(before);
    fs::create_directories(after);
    auto quiet = [](const std::string&) {};
    EventDelivery::Settings s = Fast("");
    s.quitBudget = 0.2;
    const std::string path = (before / "analytics.db").string();
    {
        // A first run made the store and its id, and ended: the files are on the disk.
        EventStore store(path, quiet);
        EventDelivery d(path, s, "session-0", "9.9.9", 0, quiet);
    }
    const std::array<std::string, 2> base = {test::ReadAll(path), test::ReadAll(path + "-wal")};
    test::InstallShim();
    {
        std::lock_guard lock(test::g_rec.m);
        test::g_rec.ops.clear();
        test::g_rec.dir = before.string() + "/";
        test::g_rec.on = true;
    }
    std::vector<test::Op> ops;
    {
        Collector c(dir_);
        c.Control(R"({"mode": "stall", "seconds": 5})");
        s.endpoint = c.Url();
        EventStore store(path, quiet);
        EventDelivery d(path, s, "session-1", "9.9.9", 1, quiet);
        // The delivery notes its run first (a commit of its own, synced): the events come after.
        auto noted = [&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM sessions WHERE session = 'session-1'", -1, &st,
                               nullptr);
            const bool yes = st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
            sqlite3_finalize(st);
            sqlite3_close(db);
            return yes;
        };
        WaitFor(noted, 5000ms);
        for (int i = 0; i < 5; ++i) store.Append("Before", 1.0e9 + i);
        store.Drain();
        const bool held = WaitFor([&] { return c.Stats()["in_flight"] == 1; }, 5000ms);
        std::lock_guard lock(test::g_rec.m);
        ops = std::move(test::g_rec.ops);
        test::g_rec.ops.clear();
        test::g_rec.on = false;
        test::g_rec.dir.clear();
        ASSERT_TRUE(held) << "the batch never reached the collector";
    }
    test::RemoveShim();
    const auto files = test::SyncedOnly(base, ops);
    test::WriteFile(after / "analytics.db", files[0]);
    test::WriteFile(after / "analytics.db-wal", files[1]);

    Collector c(dir_);  // it reads back what it holds
    s.endpoint = c.Url();
    {
        EventStore store((after / "analytics.db").string(), quiet);
        EventDelivery d((after / "analytics.db").string(), s, "session-2", "9.9.9", 2, quiet);
        for (int i = 0; i < 3; ++i) store.Append("After", 2.0e9 + i);
        store.Drain();
        EXPECT_TRUE(Emptied(store));
    }
    EXPECT_EQ(c.Stats()["conflicts"], 0);
    int kept = 0;
    for (const auto& r : c.Stored()) kept += r["name"] == "After";
    EXPECT_EQ(kept, 3);
}

TEST(EventDeliveryBackoff, DoublesFromTheIntervalUpToTenMinutesWithAtMostHalfCutByChance) {
    EventDelivery::Settings s;  // 8 s, 600 s
    struct Case {
        int failures;
        double random01, seconds;
    } cases[] = {{1, 0, 8},   {2, 0, 16},   {3, 0, 32},  {7, 0, 512},
                 {8, 0, 600}, {30, 0, 600}, {1, 0.5, 6}, {8, 0.999, 300.3}};
    for (const Case& c : cases)
        EXPECT_NEAR(EventDelivery::Backoff(c.failures, s, c.random01), c.seconds, 0.5) << c.failures;
}

TEST(EventDeliveryBody, IsAnOtlpLogsRequestWithOneRecordPerEvent) {
    auto doc = nlohmann::json::parse(EventDelivery::Body(
        "store",
        {{7, 1700000000.25, "LevelStarted_0_Level_1", "s1", "1.0.0"}, {8, 1700000001, "Quote\"d", "", ""}}));
    const auto& rl = doc["resourceLogs"][0];
    EXPECT_EQ(rl["resource"]["attributes"][0]["key"], "service.name");
    const auto& recs = rl["scopeLogs"][0]["logRecords"];
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]["body"]["stringValue"], "LevelStarted_0_Level_1");
    EXPECT_EQ(recs[0]["timeUnixNano"], "1700000000250000000");
    EXPECT_EQ(recs[0]["attributes"][0]["key"], "event.id");
    EXPECT_EQ(recs[0]["attributes"][0]["value"]["stringValue"], "store-7");
    EXPECT_EQ(recs[0]["attributes"][1]["value"]["stringValue"], "s1");
    EXPECT_EQ(recs[0]["attributes"][2]["key"], "app.version");
    EXPECT_EQ(recs[1]["body"]["stringValue"], "Quote\"d");
    EXPECT_EQ(recs[1]["attributes"].size(), 1u);  // no session or version known: left out
}

TEST(EventDeliveryEndpoint, OnlyHttpAddressesWithoutSpacesAreTaken) {
    EXPECT_EQ(EventDelivery::CheckEndpoint("http://127.0.0.1:4318/v1/logs"), "");
    EXPECT_EQ(EventDelivery::CheckEndpoint("HTTPS://collector.example/v1/logs"), "");
    for (const char* bad : {"", "ftp://x/", "file:///etc/passwd", "http://", "http://a b/", "collector:4318"})
        EXPECT_NE(EventDelivery::CheckEndpoint(bad), "") << bad;
}

}  // namespace
}  // namespace ws
