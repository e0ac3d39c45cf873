#include "sdk/EventDelivery.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/SqliteFile.h"
#include "sdk/EventSender.h"

namespace ws {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_configM;
EventDelivery::Settings g_config;

// The store's own id and where each run's events begin (by the time they were stored).
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS delivery(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sessions(start REAL PRIMARY KEY, session TEXT NOT NULL, version TEXT NOT "
    "NULL);";
// Each event with the session and version of the run that stored it.
const char* const kBatch =
    "SELECT e.seq, e.time, e.name,"
    " coalesce((SELECT s.session FROM sessions s WHERE s.start <= e.time ORDER BY s.start DESC LIMIT 1), ''),"
    " coalesce((SELECT s.version FROM sessions s WHERE s.start <= e.time ORDER BY s.start DESC LIMIT 1), '')"
    " FROM events e WHERE e.seq <= ?2 ORDER BY e.seq LIMIT ?1";

std::string RandomHex(std::mt19937_64& rng, int bytes) {
    std::string s;
    char b[3];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(b, sizeof b, "%02x", unsigned(rng() & 0xff));
        s += b;
    }
    return s;
}

// One connection of the worker's; every call returns false (with `error`) on a failure.
class Db {
public:
    ~Db() {
        if (db_) sqlite3_close(db_);
    }
    // `readOnly` is set when the file opens but this process may not write it.
    bool Open(const std::string& path, std::string& error, bool& readOnly) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, error);
        readOnly = sqlite3_db_readonly(db_, "main") == 1;
        if (readOnly) return Fail(SQLITE_READONLY, error);
        sqlite3_busy_timeout(db_, 5000);
        // The set-up that follows is one transaction (Run commits it): one sync instead of one
        // per statement, and the game's own commits wait for it once at most.
        if (Exec("BEGIN IMMEDIATE", error) && Exec(kSchema, error)) return true;
        readOnly = (sqlite3_errcode(db_) & 0xff) == SQLITE_READONLY;
        return false;
    }
    bool Exec(const char* sql, std::string& error) {
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || Fail(rc, error);
    }
    sqlite3_stmt* Prepare(const char* sql, std::string& error) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK) Fail(rc, error);
        return st;
    }
    // A single number from a query; -1 when there is none.
    int64_t Number(const char* sql, std::string& error) {
        sqlite3_stmt* st = Prepare(sql, error);
        if (!st) return -1;
        int64_t v = -1;
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        else if (rc != SQLITE_DONE)
            Fail(rc, error);
        sqlite3_finalize(st);
        return v;
    }
    bool Fail(int rc, std::string& error) {
        error = db_ ? SqliteFile::Describe(db_, rc) : sqlite3_errstr(rc);
        return false;
    }
    sqlite3* db_ = nullptr;
};

}  // namespace

namespace delivery {

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace delivery

void EventDelivery::Configure(Settings settings) {
    std::lock_guard lock(g_configM);
    g_config = std::move(settings);
}

EventDelivery::Settings EventDelivery::Configured() {
    std::lock_guard lock(g_configM);
    return g_config;
}

std::string EventDelivery::CheckEndpoint(const std::string& url) {
    auto starts = [&](const char* p) {
        const std::string prefix(p);
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return "an http:// or https:// address is needed";
    for (unsigned char c : url)
        if (c <= ' ' || c >= 0x7f) return "an address has no spaces or control characters";
    return "";
}

std::string EventDelivery::Body(const std::string& storeId, const std::vector<Row>& rows) {
    using nlohmann::json;
    auto text = [](const std::string& key, const std::string& value) {
        return json{{"key", key}, {"value", {{"stringValue", value}}}};
    };
    json records = json::array();
    for (const Row& r : rows) {
        json attributes = json::array({text("event.id", storeId + "-" + std::to_string(r.seq))});
        if (!r.session.empty()) attributes.push_back(text("session.id", r.session));
        if (!r.version.empty()) attributes.push_back(text("app.version", r.version));
        // OTLP's JSON writes 64-bit integers as decimal strings.
        const auto nanos = static_cast<uint64_t>(std::llround(std::max(0.0, r.time) * 1e6)) * 1000;
        records.push_back({{"timeUnixNano", std::to_string(nanos)},
                           {"body", {{"stringValue", r.name}}},
                           {"attributes", std::move(attributes)}});
    }
    json body = {
        {"resourceLogs",
         json::array({{{"resource", {{"attributes", json::array({text("service.name", "wavestrike")})}}},
                       {"scopeLogs", json::array({{{"scope", {{"name", "wavestrike.analytics"}}},
                                                   {"logRecords", std::move(records)}}})}}})}};
    return body.dump();
}

EventDelivery::EventDelivery(std::string path, Settings settings, std::string sessionId, std::string version,
                             double sessionStart, Log log)
    : path_(std::move(path)),
      settings_(std::move(settings)),
      sessionId_(std::move(sessionId)),
      version_(std::move(version)),
      sessionStart_(sessionStart),
      log_(std::move(log)) {
    worker_ = std::thread([this] { Run(); });
}

double EventDelivery::Backoff(int failures, const Settings& s, double random01) {
    const double base = std::min(s.maxBackoff, s.interval * std::pow(2.0, std::max(0, failures - 1)));
    return base * (1.0 - 0.5 * std::clamp(random01, 0.0, 1.0));
}

EventDelivery::~EventDelivery() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
        giveUpAt_ = delivery::NowNs() + int64_t(settings_.quitBudget * 1e9);
    }
    wake_.notify_all();
    worker_.join();
}

void EventDelivery::SendNow() {
    {
        std::lock_guard lock(m_);
        now_ = true;
    }
    wake_.notify_all();
}

void EventDelivery::Run() {
    auto log = [this](const std::string& line) {
        if (log_) log_("Analytics: " + line);
    };
    Db db;
    std::string error;
    bool readOnly = false;
    if (!db.Open(path_, error, readOnly)) {
        // A batch sent from a store that cannot be written could not be taken out of it: it
        // would go again at every try and every start. The rows wait for a run that can.
        if (readOnly) {
            if (const std::string why = SqliteFile::WhyNotWritable(path_); !why.empty()) error = why;
            if (!settings_.endpoint.empty())
                log("events are not sent this run: the event store cannot be written (" + error +
                    "), so a sent batch could not be taken out of it; they stay for a run that can");
        } else {
            log("events cannot be sent or capped: the store cannot be opened for it: " + error);
        }
        return;
    }
    std::mt19937_64 rng{std::random_device{}()};
    // The store's own id, made with the store: ids stay unique when a damaged store starts afresh.
    std::string storeId;
    if (sqlite3_stmt* st = db.Prepare("SELECT value FROM delivery WHERE key = 'store'", error)) {
        if (sqlite3_step(st) == SQLITE_ROW)
            storeId = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    bool ready = !storeId.empty();
    if (!ready) {
        storeId = RandomHex(rng, 16);
        ready =
            db.Exec(("INSERT INTO delivery(key, value) VALUES('store', '" + storeId + "')").c_str(), error);
    }
    if (ready) {
        sqlite3_stmt* st =
            db.Prepare("INSERT OR REPLACE INTO sessions(start, session, version) VALUES(?, ?, ?)", error);
        ready = st != nullptr;
        if (st) {
            sqlite3_bind_double(st, 1, sessionStart_);
            sqlite3_bind_text(st, 2, sessionId_.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, version_.c_str(), -1, SQLITE_TRANSIENT);
            ready = sqlite3_step(st) == SQLITE_DONE || db.Fail(sqlite3_errcode(db.db_), error);
            sqlite3_finalize(st);
        }
    }
    if (ready) ready = db.Exec("COMMIT", error);
    if (!ready) {
        log("events cannot be sent or capped: " + error);
        return;
    }

    // Past the cap, the oldest rows go until the rest take 90% of it.
    auto keepCap = [&] {
        const int64_t pageSize = db.Number("PRAGMA page_size", error);
        const int64_t used =
            (db.Number("PRAGMA page_count", error) - db.Number("PRAGMA freelist_count", error)) * pageSize;
        if (pageSize <= 0 || used <= settings_.capBytes) return;
        const int64_t rows = db.Number("SELECT count(*) FROM events", error);
        if (rows <= 0) return;
        const double over = double(used) - 0.9 * double(settings_.capBytes);
        const int64_t drop = std::min<int64_t>(rows, int64_t(std::ceil(double(rows) * over / double(used))));
        sqlite3_stmt* st = db.Prepare(
            "DELETE FROM events WHERE seq <= (SELECT seq FROM events ORDER BY seq LIMIT 1 OFFSET ?)", error);
        if (!st) return;
        sqlite3_bind_int64(st, 1, drop - 1);
        if (sqlite3_step(st) == SQLITE_DONE) {
            const int64_t gone = sqlite3_changes(db.db_);
            stats_.droppedCap += gone;
            char mb[32];
            std::snprintf(mb, sizeof mb, "%.3g", double(settings_.capBytes) / (1024.0 * 1024.0));
            log("the event store passed its cap of " + std::string(mb) + " MB: the " + std::to_string(gone) +
                " oldest events were dropped");
        }
        sqlite3_finalize(st);
    };

    std::unique_ptr<delivery::Sender> sender;
    if (!settings_.endpoint.empty()) {
        std::string why;
        sender = delivery::MakeSender(settings_.endpoint, settings_.timeout, &giveUpAt_, why);
        if (!sender) log("events cannot be sent: " + why);
    }

    // The store's writer syncs its commits up to a second after making them. A power cut before
    // that takes the rows back, and their numbers with them: the next run's events would get the
    // same numbers, so the same event.ids, which the collector keeps once and would drop as
    // copies. A batch therefore holds only rows already on the disk: those numbered before a
    // checkpoint that took in the whole WAL (it syncs the WAL first). -1: none can go yet.
    auto syncedUpTo = [&]() -> int64_t {
        const int64_t last = db.Number("SELECT seq FROM sqlite_sequence WHERE name = 'events'", error);
        if (last <= 0) return 0;
        int rc = SQLITE_OK;
        // The writer's own checkpoint may be under way: a few short tries before the batch waits.
        for (int i = 0; i < 5; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            int walFrames = 0, copied = 0;
            rc = sqlite3_wal_checkpoint_v2(db.db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
            // Not in WAL mode, both read -1: each commit was synced as it was made.
            if (rc == SQLITE_OK && copied >= walFrames) return last;
            if (rc != SQLITE_OK && !SqliteFile::IsBusy(rc)) break;
        }
        if (rc != SQLITE_OK) db.Fail(rc, error);
        return -1;
    };

    enum class Sent { Nothing, Ok, Bad, Failed, Stuck };
    int failures = 0;
    double retryAfter = 0;
    // One batch: what became of it. `budget` (seconds) bounds the request.
    auto sendBatch = [&](double budget) -> Sent {
        retryAfter = 0;
        std::vector<Row> rows;
        const int64_t synced = syncedUpTo();
        if (synced < 0) return Sent::Failed;
        sqlite3_stmt* st = db.Prepare(kBatch, error);
        if (!st) return Sent::Failed;
        sqlite3_bind_int(st, 1, std::max(1, settings_.batchMax));
        sqlite3_bind_int64(st, 2, synced);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            auto col = [&](int i) {
                const unsigned char* t = sqlite3_column_text(st, i);
                return std::string(t ? reinterpret_cast<const char*>(t) : "");
            };
            rows.push_back(
                {sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1), col(2), col(3), col(4)});
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Sent::Failed;
        if (rows.empty()) return Sent::Nothing;
        const delivery::Reply reply = sender->Post(Body(storeId, rows), std::max(0.05, budget));
        const long status = reply.status;
        const bool ok = status >= 200 && status < 300;
        const bool bad = status == 400 || status == 413 || status == 415 || status == 422;
        if (ok || bad) {
            std::string del = "DELETE FROM events WHERE seq BETWEEN " + std::to_string(rows.front().seq) +
                              " AND " + std::to_string(rows.back().seq);
            if (!db.Exec(del.c_str(), error)) {
                // Sending on would send these rows again and again: the next run sends them once.
                log("a sent batch could not be deleted from the store: " + error +
                    "; sending stops for this run (the next one sends the batch again, and the collector "
                    "keeps each event.id once)");
                return Sent::Stuck;
            }
            sender->Deleted();
        }
        if (ok) {
            stats_.sent += int64_t(rows.size());
            stats_.batches += 1;
            if (failures > 0) log("sending works again after " + std::to_string(failures) + " failed tries");
            failures = 0;
            return Sent::Ok;
        }
        if (bad) {
            stats_.droppedBad += int64_t(rows.size());
            log("the collector refused a batch of " + std::to_string(rows.size()) + " events as bad (HTTP " +
                std::to_string(status) + "): dropped");
            return Sent::Bad;
        }
        stats_.failures += 1;
        if (failures++ == 0) {
            const std::string why =
                status == 0 ? reply.error : "the collector answered HTTP " + std::to_string(status);
            log("sending failed (" + why + "): the events stay and are sent again later");
        }
        // Retry-After of a 429 or 503, when the collector gives one.
        retryAfter = reply.retryAfter;
        return Sent::Failed;
    };

    keepCap();
    Clock::time_point due = Clock::now();  // the first batch goes as soon as there is one
    for (;;) {
        {
            std::unique_lock lock(m_);
            const auto until = sender ? std::min(due, Clock::now() + std::chrono::seconds(60))
                                      : Clock::now() + std::chrono::seconds(60);
            wake_.wait_until(lock, until, [&] { return stop_ || now_; });
            if (stop_) break;
            if (now_) due = Clock::now();
            now_ = false;
        }
        keepCap();
        if (!sender || Clock::now() < due) continue;
        const Sent s = sendBatch(settings_.timeout);
        if (s == Sent::Stuck) {
            sender.reset();
            continue;
        }
        if (s == Sent::Failed) {
            double wait = Backoff(failures, settings_, std::uniform_real_distribution<double>(0, 1)(rng));
            wait = std::min(settings_.maxBackoff, std::max(wait, retryAfter));
            due = Clock::now() +
                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
        } else {
            due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(settings_.interval));
        }
    }
    // Quitting: what is waiting goes now, as far as the budget allows.
    if (sender && sender->SendsAtQuit()) {
        const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(settings_.quitBudget));
        for (;;) {
            const double left = std::chrono::duration<double>(end - Clock::now()).count();
            if (left <= 0.05) break;
            const Sent s = sendBatch(left);
            if (s != Sent::Ok && s != Sent::Bad) break;
        }
    }
}

}  // namespace ws
