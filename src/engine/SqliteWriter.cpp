#include "engine/SqliteWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "engine/SqliteFile.h"

namespace ws {
namespace {

// A checkpoint that could not take in the whole WAL (another connection was reading an older
// snapshot) is tried again this often, this many times, before it is reported.
constexpr auto kRetryPause = std::chrono::milliseconds(5);
constexpr int kTries = 20;

}  // namespace

SqliteWriter::SqliteWriter(sqlite3* db, std::string owner, std::string path,
                           std::chrono::milliseconds flushDelay)
    : db_(db), owner_(std::move(owner)), path_(std::move(path)), flushDelay_(flushDelay), thread_([this] {
          Run();
      }) {}

SqliteWriter::~SqliteWriter() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(db_);
}

void SqliteWriter::Post(Job job) {
    {
        std::lock_guard lock(m_);
        jobs_.push_back(std::move(job));
        ++posted_;
    }
    wake_.notify_one();
}

void SqliteWriter::Committed() {
    bool first;
    {
        std::lock_guard lock(m_);
        first = committed_ == flushed_;
        if (first) firstUnflushed_ = std::chrono::steady_clock::now();
        ++committed_;
    }
    // Only the first commit after a flush changes when the thread must wake up.
    if (first) wake_.notify_one();
}

void SqliteWriter::RequestFlush() {
    {
        std::lock_guard lock(m_);
        flushNow_ = true;
    }
    wake_.notify_one();
}

void SqliteWriter::Drain() {
    std::unique_lock lock(m_);
    const uint64_t target = posted_;
    done_.wait(lock, [&] { return ran_ >= target; });
}

void SqliteWriter::Settle() {
    std::unique_lock lock(m_);
    const uint64_t jobs = posted_;
    flushNow_ = true;
    wake_.notify_one();
    // Jobs may report commits as they run, so the commit count is read again each time.
    done_.wait(lock, [&] { return ran_ >= jobs && flushed_ >= committed_; });
}

std::vector<std::string> SqliteWriter::TakeErrors() {
    std::lock_guard lock(m_);
    return std::exchange(errors_, {});
}

void SqliteWriter::Checkpoint() {
    int rc = SQLITE_OK, walFrames = 0, copied = 0;
    for (int i = 0; i < kTries; ++i) {
        if (i > 0) std::this_thread::sleep_for(kRetryPause);
        rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walFrames, &copied);
        // Not in WAL mode, both read -1: every commit was synced as it was made.
        if (rc == SQLITE_OK && copied >= walFrames) return;
        if (rc != SQLITE_OK && !SqliteFile::IsBusy(rc)) break;
    }
    std::string why = rc == SQLITE_OK ? "the WAL is still in use" : SqliteFile::Describe(db_, rc);
    std::lock_guard lock(m_);
    errors_.push_back(owner_ + ": flushing " + path_ + " to the disk failed: " + why +
                      "; the latest writes survive a crash of the game, not yet a power cut");
}

void SqliteWriter::Run() {
    std::unique_lock lock(m_);
    for (;;) {
        if (!jobs_.empty()) {
            std::vector<Job> batch = std::exchange(jobs_, {});
            lock.unlock();
            for (Job& job : batch) job(db_);
            lock.lock();
            ran_ += batch.size();
            done_.notify_all();
            continue;
        }
        const bool pending = committed_ > flushed_;
        const auto due = firstUnflushed_ + flushDelay_;
        if (pending && (flushNow_ || stop_ || std::chrono::steady_clock::now() >= due)) {
            const uint64_t target = committed_;
            flushNow_ = false;
            lock.unlock();
            Checkpoint();
            lock.lock();
            flushed_ = std::max(flushed_, target);
            // Commits made while the flush ran wait for the next one, counted from now.
            if (committed_ > flushed_) firstUnflushed_ = std::chrono::steady_clock::now();
            done_.notify_all();
            continue;
        }
        flushNow_ = false;
        if (stop_) break;
        if (pending)
            wake_.wait_until(lock, due);
        else
            wake_.wait(lock);
    }
}

}  // namespace ws
