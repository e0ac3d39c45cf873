#include "engine/SqliteWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "engine/SqliteFile.h"

namespace ws {
namespace {

// A checkpoint that could not take in the whole WAL (another connection was reading an older
// snapshot) is tried again this often, this many times, before the flush counts as failed.
constexpr auto kRetryPause = std::chrono::milliseconds(5);
constexpr int kTries = 20;
// A failed flush is tried again after a pause that doubles from the first to the last.
constexpr std::chrono::milliseconds kFirstFlushRetry{250}, kLastFlushRetry{8000};

}  // namespace

SqliteWriter::SqliteWriter(sqlite3* db, std::string owner, std::string path,
                           std::chrono::milliseconds flushDelay)
    // A lock held elsewhere costs the thread a short wait, then the job tries again later.
    : db_((SqliteFile::SetBusyWait(db, kBusyTimeoutMs), db)),
      owner_(std::move(owner)),
      path_(std::move(path)),
      flushDelay_(flushDelay),
      thread_([this] { Run(); }) {}

SqliteWriter::~SqliteWriter() {
    Finish();
    thread_.join();
}

void SqliteWriter::Finish() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_one();
}

void SqliteWriter::Post(Job job) {
    {
        std::lock_guard lock(m_);
        jobs_.push_back(std::move(job));
        ++posted_;
    }
    wake_.notify_one();
}

void SqliteWriter::PostAfter(std::chrono::milliseconds delay, Job job) {
    {
        std::lock_guard lock(m_);
        if (stop_) return;  // the owner made its last attempt before ending the writer
        delayed_.push_back({Clock::now() + delay, std::move(job)});
    }
    wake_.notify_one();
}

void SqliteWriter::Committed() {
    bool first;
    {
        std::lock_guard lock(m_);
        first = committed_ == flushed_;
        if (first) firstUnflushed_ = Clock::now();
        ++committed_;
    }
    // Only the first commit after a flush changes when the thread must wake up.
    if (first) wake_.notify_one();
}

void SqliteWriter::RequestFlush(bool last) {
    {
        std::lock_guard lock(m_);
        flushNow_ = true;
        lastFlush_ = lastFlush_ || last;
    }
    wake_.notify_one();
}

void SqliteWriter::Drain() {
    std::unique_lock lock(m_);
    const uint64_t target = posted_;
    // Each write of a headless run waits for its commit: a hand-over to a sleeping thread and
    // back would cost two wake-ups, often more than the commit.
    if (!working_ && !helping_ && !stop_ && !jobs_.empty()) {
        helping_ = true;
        std::vector<Job> batch = std::exchange(jobs_, {});
        lock.unlock();
        for (Job& job : batch) job(db_);
        lock.lock();
        ran_ += batch.size();
        helping_ = false;
        done_.notify_all();
        wake_.notify_one();  // the thread looks again: jobs posted meanwhile, a flush now due
    }
    done_.wait(lock, [&] { return ran_ >= target; });
}

void SqliteWriter::Settle(bool last) {
    std::unique_lock lock(m_);
    const uint64_t jobs = posted_;
    flushNow_ = true;
    lastFlush_ = lastFlush_ || last;
    wake_.notify_one();
    // Jobs may report commits as they run, so the commit count is read again each time. A flush
    // tried over every commit and failed still ends the wait: it is reported and tried again.
    done_.wait(lock, [&] { return ran_ >= jobs && (flushed_ >= committed_ || triedUpTo_ >= committed_); });
}

std::vector<std::string> SqliteWriter::TakeErrors() {
    std::lock_guard lock(m_);
    return std::exchange(errors_, {});
}

void SqliteWriter::Error(std::string line) {
    std::lock_guard lock(m_);
    errors_.push_back(std::move(line));
}

void SqliteWriter::StartWalOver() {
    // The smallest commit there is: the header page's user_version (unused) written with its own
    // value. A lock held elsewhere makes it give up at once; the next commit starts over then.
    sqlite3_stmt* st = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    SqliteFile::SetBusyWait(db_, 0);
    sqlite3_exec(db_, ("PRAGMA user_version=" + std::to_string(version)).c_str(), nullptr, nullptr, nullptr);
    SqliteFile::SetBusyWait(db_, kBusyTimeoutMs);
}

bool SqliteWriter::Checkpoint(bool startOver) {
    // The file's pages are about to change: a power cut from here on must be seen at the next start.
    if (!markerSynced_) {
        SqliteFile::SyncMarker(path_);
        markerSynced_ = true;
    }
    int rc = SQLITE_OK, walFrames = 0, copied = 0;
    for (int i = 0; i < kTries; ++i) {
        if (i > 0) std::this_thread::sleep_for(kRetryPause);
        rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
        // Not in WAL mode, both read -1: every commit was synced as it was made.
        if (rc == SQLITE_OK && copied >= walFrames) {
            if (startOver && walFrames > 0) StartWalOver();
            return true;
        }
        if (rc != SQLITE_OK && !SqliteFile::IsBusy(rc)) break;
    }
    if (SqliteFile::IsDamage(rc)) SqliteFile::MarkForCheck(path_);
    std::string why = rc == SQLITE_OK ? "the WAL is still in use" : SqliteFile::Describe(db_, rc);
    std::lock_guard lock(m_);
    if (!failing_) {
        errors_.push_back(owner_ + ": flushing " + path_ + " to the disk failed: " + why +
                          "; the latest writes survive a crash of the game, not yet a power cut; "
                          "trying again");
    }
    failing_ = true;
    return false;
}

void SqliteWriter::Run() {
    std::unique_lock lock(m_);
    for (;;) {
        auto now = Clock::now();
        // Delayed jobs that are due join the queue in the order they fall due; at the end all do.
        std::stable_sort(delayed_.begin(), delayed_.end(),
                         [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
        size_t due = 0;
        while (due < delayed_.size() && (stop_ || delayed_[due].due <= now)) {
            jobs_.push_back(std::move(delayed_[due].job));
            ++posted_;
            ++due;
        }
        delayed_.erase(delayed_.begin(), delayed_.begin() + std::ptrdiff_t(due));

        if (helping_) {
            // A Drain runs jobs on the connection: the thread waits for it to finish.
            wake_.wait(lock);
            continue;
        }
        if (!jobs_.empty()) {
            std::vector<Job> batch = std::exchange(jobs_, {});
            working_ = true;
            lock.unlock();
            for (Job& job : batch) job(db_);
            lock.lock();
            working_ = false;
            ran_ += batch.size();
            done_.notify_all();
            continue;
        }
        const bool pending = committed_ > flushed_;
        const auto flushDue = std::max(firstUnflushed_ + flushDelay_, retryAt_);
        if (pending && (flushNow_ || stop_ || now >= flushDue)) {
            const uint64_t target = committed_;
            const bool startOver = !stop_ && !lastFlush_;
            flushNow_ = false;
            working_ = true;
            lock.unlock();
            const bool ok = Checkpoint(startOver);
            lock.lock();
            working_ = false;
            now = Clock::now();
            triedUpTo_ = std::max(triedUpTo_, target);
            if (ok) {
                flushed_ = std::max(flushed_, target);
                failing_ = false;
                retryPause_ = std::chrono::milliseconds(0);
                // Commits made while the flush ran wait for the next one, counted from now.
                if (committed_ > flushed_) firstUnflushed_ = now;
            } else {
                retryPause_ = std::clamp(retryPause_ * 2, kFirstFlushRetry, kLastFlushRetry);
                retryAt_ = now + retryPause_;
            }
            done_.notify_all();
            if (stop_ && !ok) break;  // reported; the WAL keeps the commits for the next start
            continue;
        }
        flushNow_ = false;
        if (stop_) break;
        auto wakeAt = Clock::time_point::max();
        if (pending) wakeAt = flushDue;
        for (const Delayed& d : delayed_) wakeAt = std::min(wakeAt, d.due);
        if (wakeAt == Clock::time_point::max())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, wakeAt);
    }
    // Everything committed is in the file and synced: the next start has nothing to check.
    const bool flushed = !failing_ && flushed_ >= committed_;
    lock.unlock();
    if (sqlite3_close(db_) == SQLITE_OK && flushed) SqliteFile::ClearMarker(path_);
}

}  // namespace ws
