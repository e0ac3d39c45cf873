#include "engine/SqlitePrefsStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/Child.h"
#include "support/PowerCutShim.h"
#include "support/TestFiles.h"

namespace ws {
namespace {

namespace fs = std::filesystem;
using test::RunInChild;
using testing::HasSubstr;

std::string ReadBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void OverwriteAt(const std::string& p, std::size_t offset, const std::string& bytes) {
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Compares file contents without dumping kilobytes of bytes on a mismatch.
testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "contents differ: " << got.size() << " bytes, expected " << want.size();
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Waits (boundedly) for the writer thread to commit the last write of `key`. A failed commit is
// tried again after up to 5 s, so the bound leaves room for that on a loaded machine.
bool WaitSaved(SqlitePrefsStore& s, std::string_view key) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!s.Saved(key) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return s.Saved(key);
}

class SqlitePrefsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = ws::test::MakeTempDir("prefs").string();
        path_ = dir_ + "/prefs.db";
    }
    void TearDown() override {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(dir_, ec)) {
            if (e.is_directory(ec))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir_, ec);
    }

    std::unique_ptr<SqlitePrefsStore> Open(const std::string& path) {
        return std::make_unique<SqlitePrefsStore>(path,
                                                  [this](const std::string& line) { log_.push_back(line); });
    }
    std::unique_ptr<SqlitePrefsStore> Open() { return Open(path_); }

    std::string dir_;
    std::string path_;
    std::vector<std::string> log_;
};

TEST_F(SqlitePrefsStoreTest, MissingKeysReadZeroAndReadingDoesNotCreateThem) {
    auto s = Open();
    EXPECT_EQ(s->GetInt("nope"), 0);
    const float f = s->GetFloat("nope");
    EXPECT_TRUE(SameBits(f, 0.0f)) << f;
    EXPECT_FALSE(s->HasKey("nope"));
    EXPECT_TRUE(log_.empty());
}

TEST_F(SqlitePrefsStoreTest, ValuesReadBackExactlyAndSurviveReopening) {
    const int ints[] = {0, 1, -1, 42, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    const float floats[] = {0.0f,     -0.0f,     0.1f,
                            3.0f,     -2.5e-20f, FLT_MAX,
                            -FLT_MAX, FLT_MIN,   std::numeric_limits<float>::denorm_min(),
                            INFINITY, -INFINITY};
    auto check = [&](SqlitePrefsStore& s) {
        for (std::size_t i = 0; i < std::size(ints); ++i) {
            EXPECT_EQ(s.GetInt("i" + std::to_string(i)), ints[i]);
        }
        for (std::size_t i = 0; i < std::size(floats); ++i) {
            const float got = s.GetFloat("f" + std::to_string(i));
            EXPECT_TRUE(SameBits(got, floats[i])) << "wrote " << floats[i] << " read " << got;
        }
        EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
        EXPECT_TRUE(s.HasKey("nan"));
    };
    {
        auto s = Open();
        for (std::size_t i = 0; i < std::size(ints); ++i) s->SetInt("i" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < std::size(floats); ++i) s->SetFloat("f" + std::to_string(i), floats[i]);
        s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        check(*s);
    }
    check(*Open());
    EXPECT_TRUE(log_.empty());
}

TEST_F(SqlitePrefsStoreTest, OneEntryPerKeyLastWriteWinsOtherTypeReadsZero) {
    auto s = Open();
    s->SetInt("a", 5);
    s->SetInt("a", 6);
    EXPECT_EQ(s->GetInt("a"), 6);
    EXPECT_EQ(s->GetFloat("a"), 0.0f);

    // An integral float must stay a float, not turn into an int.
    s->SetFloat("a", 3.0f);
    EXPECT_EQ(s->GetInt("a"), 0);
    EXPECT_EQ(s->GetFloat("a"), 3.0f);

    s->SetFloat("nan", NAN);
    EXPECT_EQ(s->GetInt("nan"), 0);

    s->SetInt("nan", 7);
    EXPECT_EQ(s->GetInt("nan"), 7);
    EXPECT_EQ(s->GetFloat("nan"), 0.0f);
    EXPECT_TRUE(s->HasKey("a"));
    EXPECT_TRUE(s->HasKey("nan"));
}

TEST_F(SqlitePrefsStoreTest, DeleteAllEmptiesTheStoreForGood) {
    {
        auto s = Open();
        s->SetInt("a", 1);
        s->SetFloat("b", 2.0f);
        s->DeleteAll();
        EXPECT_FALSE(s->HasKey("a"));
        EXPECT_FALSE(s->HasKey("b"));
        EXPECT_EQ(s->GetInt("a"), 0);
        s->SetInt("c", 3);  // still usable afterwards
    }
    auto s = Open();
    EXPECT_FALSE(s->HasKey("a"));
    EXPECT_FALSE(s->HasKey("b"));
    EXPECT_EQ(s->GetInt("c"), 3);
    EXPECT_TRUE(log_.empty());
}

TEST_F(SqlitePrefsStoreTest, KeysAreOpaqueText) {
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "100%",
        "%",
        "_",
        "a;b",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "SELECT * FROM prefs",
        "?1",
        "",
        " ",
        "with space ",
        "line\nbreak",
        "ключ",
        "Key",
        std::string(5000, 'k'),
    };
    {
        auto s = Open();
        for (std::size_t i = 0; i < keys.size(); ++i) s->SetInt(keys[i], static_cast<int>(i) + 100);
    }
    auto s = Open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(s->GetInt(keys[i]), static_cast<int>(i) + 100) << "key [" << keys[i] << "]";
    }
    const auto emptyAt = std::find(keys.begin(), keys.end(), "") - keys.begin();
    EXPECT_EQ(s->GetInt(std::string_view{}), 100 + emptyAt) << "a null string_view is the empty key";
    // Near misses: no pattern matching, no case folding, no trimming, no prefix matching.
    for (const char* other : {"it", "100", "x", "key", "with space", "a", "%%", "  "}) {
        EXPECT_FALSE(s->HasKey(other)) << "key [" << other << "]";
    }
    EXPECT_TRUE(log_.empty());
}

// What another reader of the file sees: the committed state, whatever the store holds in memory.
std::string RowsInFile(const std::string& path) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, "SELECT key || '=' || quote(value) FROM prefs ORDER BY key",
            [](void* o, int, char** row, char**) {
                *static_cast<std::string*>(o) += std::string(row[0] ? row[0] : "?") + ";";
                return 0;
            },
            &out, nullptr);
    }
    sqlite3_close(db);
    return out;
}

TEST_F(SqlitePrefsStoreTest, WritesReachTheFileOffTheCallersThreadAndSavedSaysWhen) {
    auto s = Open();
    s->SetInt("x", 1);
    EXPECT_EQ(s->GetInt("x"), 1) << "memory has it at once";
    ASSERT_TRUE(WaitSaved(*s, "x"));
    EXPECT_EQ(RowsInFile(path_), "x=1;");
    s->SetFloat("x", 2.5f);
    s->SetInt("y", 3);
    ASSERT_TRUE(WaitSaved(*s, "x") && WaitSaved(*s, "y"));
    EXPECT_EQ(RowsInFile(path_), "x=2.5;y=3;");
    s->DeleteAll();
    ASSERT_TRUE(WaitSaved(*s, "x"));
    EXPECT_EQ(RowsInFile(path_), "");
    EXPECT_EQ(s->SaveProblem(), "");
    EXPECT_TRUE(log_.empty());
}

// The database file without its WAL holds what a power cut would leave once a flush is done.
std::string RowsInMainFileOnly(const std::string& path, const std::string& scratch) {
    fs::create_directories(scratch);
    fs::copy_file(path, scratch + "/copy.db", fs::copy_options::overwrite_existing);
    return RowsInFile(scratch + "/copy.db");
}

TEST_F(SqlitePrefsStoreTest, FlushesPutEveryWriteInTheFileItselfOffTheCallersThread) {
    auto s = Open();
    s->SetInt("a", 1);
    s->SetInt("b", 2);
    s->Flush();
    EXPECT_EQ(RowsInMainFileOnly(path_, dir_ + "/copy1"), "a=1;b=2;");

    // Unasked, the writer thread flushes a little after the last write.
    s->SetInt("c", 3);
    std::string rows;
    for (int i = 0; i < 100 && rows != "a=1;b=2;c=3;"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rows = RowsInMainFileOnly(path_, dir_ + "/copy2");
    }
    EXPECT_EQ(rows, "a=1;b=2;c=3;");
    EXPECT_TRUE(log_.empty());
}

// A fresh file is put in WAL mode before its first write, with no journal for the switch; where
// the file system cannot do WAL (no shared memory: SQLite's file methods of version 1), it must
// keep a rollback journal rather than none.
TEST_F(SqlitePrefsStoreTest, AFreshFileWhereWalCannotWorkKeepsARollbackJournal) {
    test::InstallShim();
    test::g_methods.iVersion = 1;
    auto s = Open();
    s->SetInt("a", 1);
    s.reset();
    test::g_methods.iVersion = 3;
    test::RemoveShim();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_THAT(log_[0], HasSubstr("journal mode 'delete' instead of WAL"));
    EXPECT_EQ(Open()->GetInt("a"), 1);
}

TEST_F(SqlitePrefsStoreTest, EmptyFileIsAFreshDatabaseNotACorruptOne) {
    WriteBytes(path_, "");
    auto s = Open();
    s->SetInt("a", 1);
    EXPECT_EQ(s->GetInt("a"), 1);
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
}

// Commits made on the writer thread, and in lockstep (headless runs), where a write's caller
// runs its commit itself while the thread is idle.
class SqlitePrefsStoreFullDiskTest : public SqlitePrefsStoreTest, public testing::WithParamInterface<bool> {};

TEST_P(SqlitePrefsStoreFullDiskTest, AFullDiskLosesNothingWhileTheGameRunsAndSaysSoOnce) {
    const std::string problem = RunInChild([&]() -> std::string {
        // Past the file-size limit a write fails with EFBIG, like a full disk; the signal would kill us.
        ::signal(SIGXFSZ, SIG_IGN);
        std::vector<std::string> lines;
        SqlitePrefsStore s(path_, [&](const std::string& l) { lines.push_back(l); });
        s.SetLockstep(GetParam());
        s.SetInt("before", 7);
        s.Flush();
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // A check that fails returns early: the store's last commit then still finds room, so
        // what follows in the parent shows only that failure.
        struct Lift {
            rlimit r;
            ~Lift() { ::setrlimit(RLIMIT_FSIZE, &r); }
        } lift{saved};
        rlimit tight = saved;
        tight.rlim_cur = 64 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) return "setrlimit failed";

        // The limit holds for each file: the WAL and the database each get 64 KiB. Until a commit
        // fails each write is flushed, so the WAL stays a few pages long and the database file
        // meets the limit first, which no later flush undoes. Left to fill on its own, the WAL can
        // hit the limit first (how many commits the writer thread made of the writes decides it),
        // and the next flush empties it: saving works again for a while, a second failure follows.
        const std::string filler(200, 'f');
        for (int i = 0; i < 1000; ++i) {
            s.SetInt("fill" + std::to_string(i) + filler, i);
            if (s.SaveProblem().empty()) s.Flush();
        }
        s.Flush();
        if (s.SaveProblem() != "progress can't be saved: disk full" &&
            s.SaveProblem() != "progress can't be saved: disk error")
            return "no problem for the screen: [" + s.SaveProblem() + "]";
        // One line for the failing commits; the flush, which also needs room, may say so once too.
        auto count = [&](const char* what) {
            return std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(what) != std::string::npos; });
        };
        if (count("PrefsStore: saving") != 1 || lines.size() > 2)
            return "expected one log line while failing, got " + std::to_string(lines.size()) + ": " +
                   lines[0];
        for (const std::string& l : lines)
            if (l.find("trying again") == std::string::npos && l.find("tries again") == std::string::npos)
                return "log line does not say it goes on trying: " + l;
        const size_t failureLines = lines.size();
        if (s.GetInt("fill999" + filler) != 999 || s.GetInt("before") != 7)
            return "memory lost a value while saving failed";
        if (s.Saved("fill999" + filler)) return "a value that cannot be written is called saved";

        ::setrlimit(RLIMIT_FSIZE, &saved);
        s.SetInt("after", 9);
        // The retry comes by itself once there is room again.
        if (!WaitSaved(s, "fill999" + filler) || !WaitSaved(s, "after"))
            return "not saved once space came back";
        s.Poll();
        if (lines.size() != failureLines + 1 || lines.back().find("works again") == std::string::npos)
            return "expected one line when saving works again, got " + std::to_string(lines.size());
        if (!s.SaveProblem().empty()) return "the problem is still shown: " + s.SaveProblem();
        return "";
    });
    EXPECT_EQ(problem, "");

    auto s = Open();
    EXPECT_EQ(s->GetInt("before"), 7);
    EXPECT_EQ(s->GetInt("fill999" + std::string(200, 'f')), 999);
    EXPECT_EQ(s->GetInt("after"), 9);
    EXPECT_TRUE(log_.empty()) << log_.front();
}

INSTANTIATE_TEST_SUITE_P(Commits, SqlitePrefsStoreFullDiskTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "Lockstep" : "OnTheWriterThread";
                         });

// Another process holding the file's write lock (sqlite3 in a shell, a second copy of the game
// run on the same folder by hand): the frame does not wait, and nothing is lost.
TEST_F(SqlitePrefsStoreTest, ALockedFileNeitherBlocksTheCallerNorLosesTheNewestValue) {
    { Open()->SetInt("Cash", 4242); }
    auto s = Open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) s->SetInt("Cash", 5000 + i);
    const auto took = std::chrono::steady_clock::now() - start;
    // 200 calls that each waited for the lock would take many seconds; a generous bound keeps
    // this a test of waiting at all, not of speed.
    EXPECT_LT(took, std::chrono::milliseconds(500));
    EXPECT_EQ(s->GetInt("Cash"), 5199);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s->Poll();
    EXPECT_FALSE(s->Saved("Cash"));
    EXPECT_EQ(s->SaveProblem(), "progress can't be saved: the save file is in use");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_THAT(log_[0], HasSubstr("locked"));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(WaitSaved(*s, "Cash"));
    EXPECT_EQ(RowsInFile(path_), "Cash=5199;");
    s.reset();
    EXPECT_EQ(log_.size(), 2u);
}

// --- durability: a writer killed at any moment keeps every write it finished

int ValueFor(int i) { return i * 3 + 1; }

class SqlitePrefsStoreKillTest : public SqlitePrefsStoreTest, public testing::WithParamInterface<int> {};

TEST_P(SqlitePrefsStoreKillTest, EveryReportedWriteSurvivesSigkill) {
    const int killAfter = GetParam();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        SqlitePrefsStore s(path_, nullptr);
        // Far more writes than the parent waits for: the child is always killed mid-sequence. A
        // write is reported once the store calls it saved.
        int reported = -1;
        for (int i = 0; i < 10'000'000; ++i) {
            s.SetInt("k" + std::to_string(i), ValueFor(i));
            while (reported < i && s.Saved("k" + std::to_string(reported + 1))) {
                ++reported;
                if (::write(fds[1], &reported, sizeof reported) != static_cast<ssize_t>(sizeof reported))
                    ::_exit(0);
            }
        }
        ::_exit(0);
    }
    ::close(fds[1]);

    // Reports are 4-byte writes, so a pipe read never splits one.
    int lastDone = -1;
    int reports = 0;
    int i = 0;
    while (reports < killAfter && ::read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) {
        lastDone = i;
        ++reports;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    while (::read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) lastDone = i;
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";
    ASSERT_GE(lastDone, killAfter - 1);

    auto s = Open();
    EXPECT_TRUE(log_.empty()) << "a killed writer left a file that looks corrupt: " << log_.front();
    int present = 0;
    while (s->HasKey("k" + std::to_string(present))) {
        EXPECT_EQ(s->GetInt("k" + std::to_string(present)), ValueFor(present)) << "k" << present;
        ++present;
    }
    // Everything reported is there, and the writes land in order: nothing after a gap.
    EXPECT_GE(present, lastDone + 1);
    EXPECT_FALSE(s->HasKey("k" + std::to_string(present + 1)));
}

INSTANTIATE_TEST_SUITE_P(KillPoints, SqlitePrefsStoreKillTest, testing::Values(1, 40, 400));

// --- files that cannot be used are moved aside and the game starts on a fresh store

// A real store of several pages, closed cleanly so everything is in the main file.
void MakeRealDatabase(const std::string& path) {
    SqlitePrefsStore s(path, nullptr);
    for (int i = 0; i < 400; ++i) s.SetInt("progress/level/" + std::to_string(i) + std::string(60, '-'), i);
}

struct CorruptCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    friend void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }
};

const CorruptCase kCorruptCases[] = {
    {"Garbage", [](const std::string& p) { WriteBytes(p, std::string(3000, 'x') + "not a database"); }},
    {"ShortGarbage", [](const std::string& p) { WriteBytes(p, "SQLite"); }},
    {"Truncated",
     [](const std::string& p) {
         MakeRealDatabase(p);
         fs::resize_file(p, fs::file_size(p) / 2);
     }},
    {"OverwrittenInTheMiddle",
     [](const std::string& p) {
         MakeRealDatabase(p);
         const auto size = fs::file_size(p);
         OverwriteAt(p, size / 3, std::string(size / 3, '\xA5'));
     }},
    {"ForeignTableOfTheSameName",
     [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs (id INTEGER PRIMARY KEY, data BLOB)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
     }},
};

class SqlitePrefsStoreCorruptTest : public SqlitePrefsStoreTest,
                                    public testing::WithParamInterface<CorruptCase> {};

TEST_P(SqlitePrefsStoreCorruptTest, MovedAsideWithOneLogLineAndAFreshStoreWorks) {
    GetParam().make(path_);
    const std::string old = ReadBytes(path_);
    ASSERT_FALSE(old.empty());

    auto s = Open();
    const std::string aside = path_ + ".corrupt-1";
    EXPECT_TRUE(SameBytes(ReadBytes(aside), old));
    ASSERT_EQ(log_.size(), 1u);
    const std::string& line = log_[0];
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto at = line.find(aside);
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_NE(line.substr(0, at).find(path_ + " "), std::string::npos) << line;

    EXPECT_FALSE(s->HasKey("progress/level/1" + std::string(60, '-')));
    s->SetInt("fresh", 1);
    s.reset();
    s = Open();
    EXPECT_EQ(s->GetInt("fresh"), 1);
    EXPECT_EQ(log_.size(), 1u) << "the fresh store was taken for corrupt too: " << log_.back();
}

INSTANTIATE_TEST_SUITE_P(Files, SqlitePrefsStoreCorruptTest, testing::ValuesIn(kCorruptCases),
                         [](const testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

TEST_F(SqlitePrefsStoreTest, EachCorruptStartUsesTheNextFreeNumber) {
    WriteBytes(path_, std::string(5000, 'a'));
    Open()->SetInt("between", 1);
    WriteBytes(path_, std::string(5000, 'b'));
    Open();
    EXPECT_TRUE(SameBytes(ReadBytes(path_ + ".corrupt-1"), std::string(5000, 'a')));
    EXPECT_TRUE(SameBytes(ReadBytes(path_ + ".corrupt-2"), std::string(5000, 'b')));
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_THAT(log_[1], HasSubstr(path_ + ".corrupt-2"));
}

TEST_F(SqlitePrefsStoreTest, SideFilesMoveWithTheDatabaseSoAStaleWalIsNeverReplayed) {
    MakeRealDatabase(path_);
    // A writer that dies leaves its last commits only in the WAL.
    ASSERT_EQ(RunInChild([&] {
                  // Never closed, so never checkpointed: the child exits like a killed writer.
                  auto* s = new SqlitePrefsStore(path_, nullptr);
                  s->SetInt("old", 1);
                  return std::string(WaitSaved(*s, "old") ? "" : "never saved");
              }),
              "");
    const std::string wal = ReadBytes(path_ + "-wal");
    ASSERT_FALSE(wal.empty());
    const auto size = fs::file_size(path_);
    OverwriteAt(path_, size / 3, std::string(size / 3, '\xA5'));

    auto s = Open();
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_TRUE(SameBytes(ReadBytes(path_ + ".corrupt-1-wal"), wal));
    EXPECT_TRUE(fs::exists(path_ + ".corrupt-1-shm"));
    EXPECT_FALSE(s->HasKey("old"));
    s->SetInt("new", 2);
    s.reset();
    EXPECT_EQ(Open()->GetInt("new"), 2);
    EXPECT_EQ(log_.size(), 1u);
}

// --- the pages are checked at open only when the last run gives a reason to

// This boot of the system, as the run marker names it ("" where the system does not say).
std::string BootId() {
    std::string id = ReadBytes("/proc/sys/kernel/random/boot_id");
    if (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

// A healthy table over damaged free pages: reading every row cannot show it, the page check does.
void MakeDamagedFreePages(const std::string& path) {
    {
        SqlitePrefsStore s(path, nullptr);
        for (int i = 0; i < 400; ++i)
            s.SetInt("progress/level/" + std::to_string(i) + std::string(60, '-'), i);
        s.Flush();
        s.DeleteAll();  // every page of the table but its root goes to the free list
        s.SetInt("kept", 7);
    }
    ASSERT_GT(fs::file_size(path), 4 * 4096u);
    // Page 1 is the schema, page 2 the table's root; from page 3 on the pages are free.
    OverwriteAt(path, 2 * 4096, std::string(fs::file_size(path) - 2 * 4096, '\xA5'));
}

struct MarkerCase {
    const char* name;
    const char* marker;  // the marker's text, null for none; "BOOT" stands for this boot's
    bool checked;
};

class SqlitePrefsStoreMarkerTest : public SqlitePrefsStoreTest,
                                   public testing::WithParamInterface<MarkerCase> {};

TEST_P(SqlitePrefsStoreMarkerTest, PagesAreCheckedOnlyWhenTheLastRunGivesAReason) {
    const MarkerCase& c = GetParam();
    if (BootId().empty()) GTEST_SKIP() << "no boot id on this system";
    MakeDamagedFreePages(path_);
    ASSERT_FALSE(fs::exists(path_ + ".running")) << "a clean close leaves no marker";
    if (c.marker)
        WriteBytes(path_ + ".running", c.marker == std::string("BOOT") ? "boot " + BootId() : c.marker);

    auto s = Open();
    if (c.checked) {
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_THAT(log_[0], HasSubstr("moved aside to " + path_ + ".corrupt-1"));
        EXPECT_FALSE(s->HasKey("kept"));
    } else {
        EXPECT_TRUE(log_.empty()) << log_.front();
        EXPECT_EQ(s->GetInt("kept"), 7);
    }
    // This run's marker, for this boot, until the store closes cleanly.
    EXPECT_EQ(ReadBytes(path_ + ".running"), "boot " + BootId());
    s.reset();
    EXPECT_FALSE(fs::exists(path_ + ".running"));
}

INSTANTIATE_TEST_SUITE_P(
    Markers, SqlitePrefsStoreMarkerTest,
    testing::Values(MarkerCase{"ClosedCleanly", nullptr, false},
                    // Killed or crashed while the system went on: every write is in the system's hands.
                    MarkerCase{"KilledInThisBoot", "BOOT", false},
                    MarkerCase{"TheSystemWentDown", "boot 00000000-0000-0000-0000-000000000000", true},
                    MarkerCase{"DamageMetLastRun", "check", true}, MarkerCase{"MarkerCutShort", "", true}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return info.param.name; });

TEST_F(SqlitePrefsStoreTest, AKilledRunLeavesItsMarkerAndTheNextStartTakesItOver) {
    ASSERT_EQ(RunInChild([&] {
                  auto* s = new SqlitePrefsStore(path_, nullptr);  // never closed: a killed run
                  s->SetInt("a", 1);
                  return std::string(WaitSaved(*s, "a") ? "" : "never saved");
              }),
              "");
    ASSERT_TRUE(fs::exists(path_ + ".running"));
    auto s = Open();
    EXPECT_EQ(s->GetInt("a"), 1);
    EXPECT_TRUE(log_.empty());
    s.reset();
    EXPECT_FALSE(fs::exists(path_ + ".running"));
}

// --- where not even a fresh database can be made, the constructor says so

struct NoStoreCase {
    const char* name;
    const char* subdir;
    bool readOnly;
    bool garbageThere;
    friend void PrintTo(const NoStoreCase& c, std::ostream* os) { *os << c.name; }
};

class SqlitePrefsStoreNoStoreTest : public SqlitePrefsStoreTest,
                                    public testing::WithParamInterface<NoStoreCase> {};

TEST_P(SqlitePrefsStoreNoStoreTest, ThrowsNamingThePath) {
    const NoStoreCase& c = GetParam();
    const std::string dir = dir_ + "/" + c.subdir;
    const std::string path = dir + "/prefs.db";
    if (c.readOnly) {
        ASSERT_TRUE(fs::create_directory(dir));
        if (c.garbageThere) WriteBytes(path, "garbage, but somebody's garbage");
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    // The unprivileged user below must reach the test directory, or every case fails the same way.
    fs::permissions(dir_, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    const std::string outcome = RunInChild([&]() -> std::string {
        if (!test::AsUnprivilegedUser()) return "skip";
        std::vector<std::string> lines;
        try {
            SqlitePrefsStore s(path, [&](const std::string& l) { lines.push_back(l); });
        } catch (const std::runtime_error& e) {
            if (!lines.empty()) return "logged before throwing: " + lines[0];
            return std::string("threw: ") + e.what();
        }
        return "did not throw";
    });
    if (outcome == "skip") GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_THAT(outcome, HasSubstr("threw: PrefsStore: cannot create a database at " + path));
    if (c.garbageThere) {
        EXPECT_EQ(ReadBytes(path), "garbage, but somebody's garbage");
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SqlitePrefsStoreNoStoreTest,
                         testing::Values(NoStoreCase{"ReadOnlyDirectory", "ro", true, false},
                                         NoStoreCase{"MissingDirectory", "missing", false, false},
                                         NoStoreCase{"CorruptFileInReadOnlyDirectory", "ro", true, true}),
                         [](const testing::TestParamInfo<NoStoreCase>& info) { return info.param.name; });

// --- a healthy file that cannot be written is read, played with, and left as it is

struct ReadOnlyCase {
    const char* name;
    bool fileReadOnly;
    bool folderReadOnly;
    const char* cause;
    friend void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }
};

class SqlitePrefsStoreReadOnlyTest : public SqlitePrefsStoreTest,
                                     public testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(SqlitePrefsStoreReadOnlyTest, PlaysWithTheProgressAndSaysOnceWhyNothingIsSaved) {
    const ReadOnlyCase& c = GetParam();
    const std::string dir = dir_ + "/data";
    const std::string path = dir + "/prefs.db";
    ASSERT_TRUE(fs::create_directory(dir));
    {
        SqlitePrefsStore s(path, nullptr);
        s.SetInt("Cash", 1234);
        s.SetFloat("Sensitivity", 3.5f);
    }
    const std::string before = ReadBytes(path);
    const auto readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if (c.fileReadOnly) fs::permissions(path, readable);
    if (c.folderReadOnly)
        fs::permissions(dir, readable | enter);
    else
        fs::permissions(dir, fs::perms::all);  // the player's folder, another user's file
    fs::permissions(dir_, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    const std::string outcome = RunInChild([&]() -> std::string {
        if (!test::AsUnprivilegedUser()) return "skip";
        std::vector<std::string> lines;
        SqlitePrefsStore s(path, [&](const std::string& l) { lines.push_back(l); });
        if (!s.readOnly()) return "opened for writing";
        if (s.GetInt("Cash") != 1234 || s.GetFloat("Sensitivity") != 3.5f) return "progress not read";
        s.SetInt("Cash", 99);
        if (s.GetInt("Cash") != 99) return "a write is not seen for the rest of the run";
        s.DeleteAll();
        s.SetInt("after", 1);
        s.Flush();
        if (lines.size() != 1) return "expected one log line, got " + std::to_string(lines.size());
        return lines[0];
    });
    if (outcome == "skip") GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_THAT(outcome, HasSubstr(path + " cannot be written ("));
    EXPECT_THAT(outcome, HasSubstr(c.cause));
    EXPECT_THAT(outcome, HasSubstr("nothing will be saved"));
    EXPECT_TRUE(SameBytes(ReadBytes(path), before));
    EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
}

INSTANTIATE_TEST_SUITE_P(
    Places, SqlitePrefsStoreReadOnlyTest,
    testing::Values(ReadOnlyCase{"ReadOnlyFile", true, false,
                                 "/data/prefs.db is not writable (Permission denied)"},
                    ReadOnlyCase{"ReadOnlyFolder", false, true, "/data is not writable (Permission denied)"},
                    ReadOnlyCase{"Both", true, true, "/data is not writable (Permission denied)"}),
    [](const testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ws
