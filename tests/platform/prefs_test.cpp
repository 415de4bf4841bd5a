#include "platform/core/log.h"
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pw {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own, so stores cannot meet between tests or parallel runs. Store
// handles are locals of the test body, so they are closed before TearDown deletes the folder.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "pw-prefs-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs the string's own writable buffer, and
        // the real name can be copied to dir only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        log.echo = false;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Calling this again on the same folder plays the part of a restart. Close the earlier handle
    // first when the test is meant to read from disk alone.
    std::unique_ptr<Prefs> open() { return openSqlitePrefs(dir, log); }
    fs::path db() const { return dir / "profile.db"; }
    // Counts damaged databases, not files: a name must start with the broken prefix, and a WAL
    // moved along with its database is left out, so one incident gives one entry.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("profile.db.broken-", 0) == 0 &&
                e.path().filename().string().find("-wal") == std::string::npos)
                out.push_back(e.path());
        return out;
    }
    // The temporary stream closes at the end of the statement, so the bytes can be read by the
    // next one.
    static void writeFile(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A file that cannot be opened reads as an empty string, not as an error.
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir;
    LogSink log;
};

// A NaN is unequal even to itself, so two NaNs count as the same whatever their bits. Other values
// are compared by bit pattern.
bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0; // tells -0 from 0
}

// Texts that break naive SQL or length handling; used as keys and as values.
const std::vector<std::string>& awkwardTexts() {
    // These serve as keys too, so no two may be equal and none may look like a generated name such
    // as i0, f0 or s0. A clash would overwrite an earlier value before expectAll reads it.
    static const std::vector<std::string> t = {
        "",
        "plain",
        "it's \"quoted\"",
        "'); DROP TABLE prefs; --",
        "?1 :name @x $y",
        "ñandú 日本語 🚗",
        "line\nbreak\ttab",
        std::string(1 << 20, 'x'),
    };
    return t;
}

const std::vector<std::int32_t> kInts = {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
// Each entry trips a different shortcut: 0.1f has no exact binary form, denorm_min vanishes if
// rounded to zero, and SQLite turns a NaN bound as a double into NULL.
const std::vector<float> kFloats = {0.0f,
                                    -0.0f,
                                    0.1f,
                                    -123.456f,
                                    std::numeric_limits<float>::max(),
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN()};

// Keys come from positions in the tables, and expectAll rebuilds them the same way. Index 1, for
// example, writes i1 = -1, f1 = -0, s1 = "plain" and plain = "key 1".
void writeAll(Prefs& p) {
    for (std::size_t i = 0; i < kInts.size(); ++i) p.setInt("i" + std::to_string(i), kInts[i]);
    for (std::size_t i = 0; i < kFloats.size(); ++i) p.setFloat("f" + std::to_string(i), kFloats[i]);
    const auto& t = awkwardTexts();
    for (std::size_t i = 0; i < t.size(); ++i) {
        p.setString("s" + std::to_string(i), t[i]);
        p.setString(t[i], "key " + std::to_string(i)); // the same texts as keys
    }
}

// The defaults 7 and "?" appear in none of the tables, so a missing key or a wrong type cannot
// pass as a match.
void expectAll(Prefs& p) {
    for (std::size_t i = 0; i < kInts.size(); ++i) EXPECT_EQ(p.getInt("i" + std::to_string(i), 7), kInts[i]) << i;
    for (std::size_t i = 0; i < kFloats.size(); ++i)
        EXPECT_TRUE(sameFloat(p.getFloat("f" + std::to_string(i), 7), kFloats[i])) << "float " << i;
    const auto& t = awkwardTexts();
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(p.getString("s" + std::to_string(i), "?"), t[i]) << "string " << i;
        EXPECT_EQ(p.getString(t[i], "?"), "key " + std::to_string(i)) << "key " << i;
    }
}

TEST(MemoryPrefs, RoundTripsEveryValue) {
    auto p = makeMemoryPrefs();
    writeAll(*p);
    expectAll(*p);
}

TEST_F(PrefsFile, RoundTripsEveryValueAcrossReopen) {
    // The temporary handle is destroyed at the semicolon, so the first store is closed before the
    // second opens.
    writeAll(*open());
    auto p = open();
    expectAll(*p);
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

// One key holds one value: the last write decides its type, and a read of another type sees the default.
void checkTypesAndDeletion(Prefs& p, const std::function<Prefs&()>& reopen) {
    EXPECT_EQ(p.getInt("absent", 42), 42);
    EXPECT_EQ(p.getFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(p.getString("absent", "dflt"), "dflt");
    EXPECT_FALSE(p.hasKey("absent"));

    // The text looks like a number on purpose: SQLite would convert "12" to 12 if asked for an
    // integer, and the store must give the default instead.
    p.setString("level", "12");
    p.setInt("coins", 5);
    p.setFloat("coins", 1.5f); // replaces the int
    p.setInt("gone", 1);
    p.setInt("kept", 2);
    p.deleteKey("gone");

    // With the file backend, reopen() destroys the store that p refers to. From here on only q may
    // be used, and after the second reopen only r.
    Prefs& q = reopen();
    EXPECT_EQ(q.getInt("level", -1), -1) << "a string is not read as an int";
    EXPECT_TRUE(q.hasKey("level"));
    EXPECT_EQ(q.getString("level"), "12");
    EXPECT_EQ(q.getInt("coins", -1), -1);
    EXPECT_EQ(q.getFloat("coins"), 1.5f);
    EXPECT_FALSE(q.hasKey("gone"));
    EXPECT_EQ(q.getInt("kept"), 2);

    // A write follows the wipe before the store is reopened, so this also shows that the two take
    // effect in order and the wipe does not swallow the newer value.
    q.deleteAll();
    q.setInt("after", 3);
    Prefs& r = reopen();
    EXPECT_FALSE(r.hasKey("kept"));
    EXPECT_FALSE(r.hasKey("level"));
    EXPECT_EQ(r.getInt("after"), 3);
}

TEST(MemoryPrefs, TypesDefaultsAndDeletion) {
    auto p = makeMemoryPrefs();
    // Memory has nothing to reopen, so the same object comes back and only the rules themselves
    // are tested.
    checkTypesAndDeletion(*p, [&]() -> Prefs& { return *p; });
}

TEST_F(PrefsFile, TypesDefaultsAndDeletionAcrossReopen) {
    std::unique_ptr<Prefs> p = open();
    checkTypesAndDeletion(*p, [&]() -> Prefs& {
        // The old store must close before the new one opens. Plain assignment would call open()
        // first and leave two handles on the file for a moment.
        p.reset();
        p = open();
        return *p;
    });
}

// The promise is "durable once the write returns": the child dies by SIGKILL straight after its last write,
// with no destructor, no flush and no checkpoint at exit. The run is long enough to pass through several
// background checkpoints.
TEST_F(PrefsFile, WriteSurvivesSigkillRightAfterItReturns) {
    constexpr int kWrites = 2000;
    // The fork comes before this process opens the store, because an SQLite connection must not be
    // carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LogSink childLog;
        childLog.echo = false;
        auto p = openSqlitePrefs(dir, childLog);
        for (int i = 1; i <= kWrites; ++i) {
            p->setInt("coins", i);
            p->setString("name", "racer " + std::to_string(i));
        }
        p->setFloat("volume", 0.25f);
        raise(SIGKILL);
        _exit(1); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that exited or crashed early would also leave wrong values behind, so the cause of
    // death is settled before the data is judged.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended otherwise: " << status;

    auto p = open();
    // Each round overwrites the same two keys, so losing just the last write of this key would
    // show as 1999.
    EXPECT_EQ(p->getInt("coins"), kWrites);
    EXPECT_EQ(p->getString("name"), "racer " + std::to_string(kWrites));
    EXPECT_EQ(p->getFloat("volume"), 0.25f);
    EXPECT_FALSE(log.contains("could not")) << "a killed writer must not look like damage";
    EXPECT_TRUE(asideFiles().empty());
}

// A purchase writes several keys; a kill between them must leave the file with all of them or none. The
// child dies by SIGKILL inside a batch after each of its writes, and once after the batch's end.
TEST_F(PrefsFile, ABatchReachesTheFileWholeOrNotAtAllWhateverKillsTheGame) {
    open()->setInt("coins", 1250); // the balance before the purchase
    const struct {
        int writesBeforeKill; // inside the batch; 4 = the batch ended
        bool bought;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, false}, {4, true}};
    for (auto c : cases) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LogSink childLog;
            childLog.echo = false;
            auto p = openSqlitePrefs(dir, childLog);
            {
                PrefsBatch together(*p);
                {
                    PrefsBatch inner(*p); // a payment inside the purchase: only the outermost batch commits
                    if (c.writesBeforeKill == 0) raise(SIGKILL);
                    p->setInt("coins", 0);
                }
                if (c.writesBeforeKill == 1) raise(SIGKILL);
                p->setInt("level", 3);
                if (c.writesBeforeKill == 2) raise(SIGKILL);
                p->setFloat("time", 2.5f);
                if (c.writesBeforeKill == 3) raise(SIGKILL);
                if (p->getInt("coins", -1) != 0 || p->getInt("level") != 3) _exit(2); // read back at once
            }
            raise(SIGKILL);
            _exit(1); // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended otherwise: " << status;
        auto p = open();
        const std::string at = "killed after " + std::to_string(c.writesBeforeKill) + " writes";
        EXPECT_EQ(p->getInt("coins"), c.bought ? 0 : 1250) << at;
        EXPECT_EQ(p->getInt("level"), c.bought ? 3 : 0) << at;
        EXPECT_EQ(p->getFloat("time"), c.bought ? 2.5f : 0.0f) << at;
        p->deleteKey("level");
        p->deleteKey("time");
        p->setInt("coins", 1250);
    }
}

// A batch that cannot commit (the file held by another process) keeps its values for the session, and the
// retry writes them in one commit too, whether maintenance or the next single write brings it.
TEST_F(PrefsFile, ABatchThatCannotCommitIsKeptAndRetriedWhole) {
    for (bool byMaintenance : {true, false}) {
        auto p = open();
        p->setInt("coins", 100);
        p->deleteKey("level");
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        {
            PrefsBatch together(*p);
            p->setInt("coins", 0);
            p->setInt("level", 1);
        }
        EXPECT_EQ(p->getInt("coins", -1), 0);
        EXPECT_TRUE(log.contains("could not save 2 keys together", LogLevel::Error));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        if (byMaintenance) p->maintenance();
        else p->setString("name", "after");
        EXPECT_TRUE(log.contains("saving works again", LogLevel::Info));
        auto q = open(); // a second reader sees what the file holds now
        EXPECT_EQ(q->getInt("coins", -1), 0) << byMaintenance;
        EXPECT_EQ(q->getInt("level"), 1) << byMaintenance;
        log.clear();
    }
}

TEST_F(PrefsFile, FileIsPrivateWhateverTheUmask) {
    // Neither of these folders exists yet, so the store has to create them, and their mode is its
    // own choice.
    dir /= "nested/profile";
    // With nothing masked, the modes seen below are exactly those the store asked for. Under a
    // umask of 077, a file created with 0666 would come out as 0600 and pass by luck.
    const mode_t old = umask(0);
    auto p = open();
    p->setInt("x", 1);
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the function early. The store stays open, since a clean last close would remove
    // the WAL checked below.
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(db().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((db().string() + "-wal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the WAL holds the same data";
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Builds a real store with enough rows to span many pages, then damages it.
void makeBigStore(const fs::path& dir) {
    LogSink quiet;
    quiet.echo = false;
    auto p = openSqlitePrefs(dir, quiet);
    // 400 values of 200 bytes make 80,000 bytes, more than SQLite's largest page of 65,536, so the
    // table cannot fit in one page.
    for (int i = 0; i < 400; ++i) p->setString("k" + std::to_string(i), std::string(200, 'a' + i % 26));
    p->maintenance(); // all rows into the main file, WAL emptied
}

TEST_F(PrefsFile, UnreadableFileIsMovedAsideAndAFreshStoreStarts) {
    // Each damage function starts from an empty folder and must leave a file at db, closed by
    // whoever wrote it.
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir, const fs::path& db)> damage;
    };
    const std::vector<Case> cases = {
        {"garbage", [](const fs::path&, const fs::path& db) { writeFile(db, std::string(5000, '\x5a')); }},
        {"truncated",
         [](const fs::path& dir, const fs::path& db) {
             makeBigStore(dir);
             // makeBigStore has closed its handle by now, so nothing rewrites the file after the
             // cut.
             fs::resize_file(db, fs::file_size(db) / 2);
         }},
        {"header smashed",
         [](const fs::path& dir, const fs::path& db) {
             makeBigStore(dir);
             std::string bytes = readFile(db);
             // Bytes 16 to 99 are the rest of the 100-byte header. The 16-byte signature before
             // them stays, so the file still presents itself as SQLite.
             std::memset(bytes.data() + 16, 0xff, 84); // page size, counts, schema cookie
             writeFile(db, bytes);
         }},
        {"a database of another shape",
         [](const fs::path&, const fs::path& db) {
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             // The table name is right but the columns are not, so a check by name alone would
             // accept this file.
             sqlite3_exec(h, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
        // Valid databases of another program: adopting one would add our table beside its own.
        {"another program's database",
         [](const fs::path&, const fs::path& db) {
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             sqlite3_exec(
                 h, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES('keep me');",
                 nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
        {"our table with a trigger beside it",
         [](const fs::path&, const fs::path& db) {
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             // The prefs table here has the store's columns, yet the trigger would run on its
             // inserts and copy keys into another table. Looking at the table alone is not enough.
             sqlite3_exec(
                 h,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "CREATE TABLE spy(k); CREATE TRIGGER watch AFTER INSERT ON prefs BEGIN INSERT INTO spy "
                 "VALUES(new.key); END;",
                 nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
        {"our table with a view beside it",
         [](const fs::path&, const fs::path& db) {
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             // A view changes no rows, but it is still an object the store did not create, which
             // is reason enough to refuse the file.
             sqlite3_exec(
                 h,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "CREATE VIEW v AS SELECT * FROM prefs;",
                 nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder and log start empty for each case; otherwise files and warnings from the previous
        // one would upset the counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.clear();
        c.damage(dir, db());
        // Taken after the damage and before the store sees the file, so the later comparison shows
        // that opening changed no byte.
        const std::string damaged = readFile(db());

        auto p = open();
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(log.contains("moved it to", LogLevel::Warning));
        const auto aside = asideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(readFile(aside[0]) == damaged) << "the damaged file is kept as it was, for a person to look at";

        p->setInt("fresh", 1);
        p.reset();
        // Cleared so that the silence checked below is that of the second opening alone.
        log.clear();
        EXPECT_EQ(open()->getInt("fresh"), 1) << "the fresh store is durable";
        EXPECT_TRUE(log.lines().empty());
    }
}

// The kind column is read whole: 4294967296 is no kind of ours, though its low 32 bits read as 0 (int).
TEST_F(PrefsFile, RowsOfAnUnknownKindAreIgnored) {
    open()->setInt("good", 5);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
    // Raw SQL gets past the setters, which cannot write such kinds. The 0.5 stays a real number
    // even in an INTEGER column, and reading it as an integer would cut it to 0, the kind of an
    // int.
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO prefs VALUES('wide', 4294967296, 7), ('negative', -1, 7), ('big', 3, 7),"
                           "('real', 0.5, 7)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    auto p = open();
    // Bad rows are skipped one by one, so a good row among them is still read.
    EXPECT_EQ(p->getInt("good"), 5);
    for (const char* key : {"wide", "negative", "big", "real"}) {
        EXPECT_FALSE(p->hasKey(key)) << key;
        EXPECT_EQ(p->getInt(key, -3), -3) << key;
    }
    EXPECT_TRUE(log.contains("ignored 4 entries of an unknown kind", LogLevel::Warning));
}

// A profile folder the player cannot write (a read-only mount, a locked-down account) still holds their
// progress. Root ignores folder permissions, so the check runs as an ordinary user in a child process.
TEST_F(PrefsFile, ReadOnlyFolderOrFileIsReadAndPlayedOnWithOneWarning) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "read-only folder" : "read-only file");
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            auto p = open();
            p->setInt("levelPlayer", 17);
            p->setString("namePlayer", "Ana");
        } // a clean quit leaves no WAL beside the file
        {
            auto p = open();
            p->setInt("cointPlayer", 640); // and a killed game leaves one: its writes count too
            std::error_code ec;
            // Copied while the store is open, because the last clean close folds the WAL into the
            // file and deletes it. Renamed over the originals below, the copies bring back what a
            // killed game leaves.
            fs::copy_file(db(), dir / "keep.db", ec);
            fs::copy_file(db().string() + "-wal", dir / "keep.db-wal", ec);
        }
        fs::rename(dir / "keep.db", db());
        fs::rename(dir / "keep.db-wal", db().string() + "-wal");
        // The -shm file is only an index over the WAL, and a leftover one need not match the
        // copies. Removing it is no error if the close already did.
        fs::remove(db().string() + "-shm");
        const std::string before = readFile(db());

        // Checks made in the child would not reach this process's test result, so it sends what it
        // saw through a pipe.
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(out[0]);
            if (geteuid() == 0) {
                const uid_t nobody = 65534;
                // Ownership is handed over while still root: the chmod below runs as the new user
                // and works only for the owner.
                for (const auto& e : fs::directory_iterator(dir)) (void)!chown(e.path().c_str(), nobody, nobody);
                (void)!chown(dir.c_str(), nobody, nobody);
                // The group goes first, since a process that has given up root can no longer
                // change it. Exit code 3 then fails the status check in the parent.
                if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
            }
            // Mode 0500 lets files be opened but none created, while 0400 blocks writing to the
            // database in a folder that is still writable.
            if (folder) chmod(dir.c_str(), 0500);
            else chmod(db().c_str(), 0400);
            LogSink childLog;
            childLog.echo = false;
            auto p = openSqlitePrefs(dir, childLog);
            p->setInt("cointPlayer", 999); // kept for the session only
            // The first line holds the three values and each log line follows on its own, which
            // lets the parent count warnings by newlines.
            std::string report = std::to_string(p->getInt("levelPlayer")) + " " + p->getString("namePlayer") + " " +
                                 std::to_string(p->getInt("cointPlayer")) + "\n";
            for (const auto& l : childLog.lines()) report += l.text + "\n";
            (void)!write(out[1], report.data(), report.size());
            // _exit skips destructors and exit handlers, so the child does not run the fixture's
            // TearDown on the folder it shares with the parent.
            _exit(0);
        }
        // While the parent holds a write end, read would never report the end of the data and the
        // loop would hang.
        close(out[1]);
        std::string report;
        char buf[512];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
        close(out[0]);
        int st = 0;
        // Waiting comes after draining the pipe, so a long report cannot leave the child stuck on
        // a full pipe while the parent waits for it.
        waitpid(child, &st, 0);
        // Modes are restored before the ASSERT, which may return at once, so the folder can be
        // removed and the store opened for writing again.
        chmod(dir.c_str(), 0700);
        chmod(db().c_str(), 0600);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << report;
        // 17 and Ana come from the stored profile, while 999 is the session's value standing in
        // front of the saved 640.
        EXPECT_EQ(report.substr(0, report.find('\n')), "17 Ana 999") << report;
        EXPECT_NE(report.find("cannot be written"), std::string::npos) << report;
        EXPECT_NE(report.find("the progress of this session will not be saved"), std::string::npos) << report;
        // One newline ends the values and one ends the single warning, hence 2.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << "one warning, nothing else:\n" << report;
        EXPECT_EQ(readFile(db()), before) << "the read-only profile is left as it was";
        // Now writable again, the profile gives 640: the write held in the WAL was kept, and the
        // session's 999 did not reach the disk.
        EXPECT_EQ(open()->getInt("cointPlayer"), 640);
    }
}

// The WAL belongs to the damaged file: moved aside with it, it can neither be lost nor be replayed into the
// fresh store.
TEST_F(PrefsFile, TheWalOfADamagedFileGoesAsideWithIt) {
    // A crash leaves the last writes in the WAL; then the main file is damaged.
    std::string wal;
    {
        auto p = open();
        for (int i = 0; i < 20; ++i) p->setInt("key" + std::to_string(i), i);
        // Both files are read while the store is open and written back after it closes. In the
        // other order the close would fold the WAL in, and there would be nothing left to move
        // aside.
        wal = readFile(db().string() + "-wal");
        const std::string main = readFile(db());
        p.reset();
        writeFile(db(), main);
        writeFile(db().string() + "-wal", wal);
    }
    // Without this, an empty WAL would let the rest pass and prove nothing.
    ASSERT_GT(wal.size(), 1000u) << "the writes are in the WAL";
    std::string bytes = readFile(db());
    std::memset(bytes.data() + 16, 0xff, 84);
    writeFile(db(), bytes);

    auto p = open();
    ASSERT_NE(p, nullptr);
    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // SQLite looks for a WAL under the database's name plus -wal, so the pair must keep matching
    // names after the move.
    EXPECT_EQ(readFile(aside[0].string() + "-wal"), wal) << "the WAL is kept with the file it belongs to";
    // Replaying the old WAL would give 3 here.
    EXPECT_EQ(p->getInt("key3", -1), -1) << "the fresh store starts empty";
}

TEST_F(PrefsFile, EmptyFileIsAValidEmptyStore) {
    // SQLite treats a file of zero bytes as a new database, so this must not count as damage.
    writeFile(db(), "");
    auto p = open();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(asideFiles().empty());
    p->setInt("a", 1);
    p.reset();
    EXPECT_EQ(open()->getInt("a"), 1);
}

TEST_F(PrefsFile, UnusableFolderFallsBackToMemory) {
    writeFile(dir / "blocker", "not a folder");
    dir /= "blocker";
    auto p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(log.contains("is kept in memory", LogLevel::Error));
    p->setInt("a", 9);
    p->maintenance(); // still no folder: tried again, quietly
    EXPECT_EQ(p->getInt("a"), 9);
    EXPECT_EQ(log.lines().size(), 1u);
}

// A full disk as the game meets it: every write to a file fails (here the process's file size limit of 0,
// which fails a write the way no space left does). The file cannot be made a store at start; the session
// plays in memory, tries again at each maintenance, and once space is back the file holds the session.
TEST_F(PrefsFile, AProfileThatCannotBeOpenedOnAFullDiskIsOpenedOnceSpaceComesBack) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    auto* const oldHandler = signal(SIGXFSZ, SIG_IGN);
    auto setLimit = [&](rlim_t bytes) {
        rlimit l = before;
        l.rlim_cur = bytes;
        return setrlimit(RLIMIT_FSIZE, &l) == 0;
    };
    ASSERT_TRUE(setLimit(0));
    auto p = open();
    p->setInt("coins", 5);
    p->setString("name", "Ada");
    p->maintenance(); // the disk is still full
    ASSERT_TRUE(setLimit(before.rlim_cur));
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(log.contains("cannot be opened", LogLevel::Error));
    EXPECT_EQ(p->getInt("coins"), 5);

    p->maintenance(); // space is back
    EXPECT_TRUE(log.contains("can be opened now", LogLevel::Info));
    p->setInt("coins", 6); // and later writes go straight to the file
    p.reset();
    auto q = open();
    EXPECT_EQ(q->getInt("coins"), 6);
    EXPECT_EQ(q->getString("name"), "Ada");
}

// A profile that cannot be opened at start but can be read (here another process holds it locked) is
// played on from a copy of it, so its progress counts; once it opens, what the session wrote (and
// deleted) replaces the file's value, and every other key keeps what the file holds.
TEST_F(PrefsFile, AProfileLockedAtStartIsPlayedOnFromACopyAndSavedOnceItOpens) {
    {
        auto p = open();
        p->setInt("level", 30);
        p->setInt("coins", 7);
        p->setInt("skin", 2);
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto p = open();
    EXPECT_TRUE(log.contains("cannot be opened", LogLevel::Error));
    EXPECT_EQ(p->getInt("level"), 30) << "the session starts from the player's progress";
    p->setInt("coins", 9);
    p->deleteKey("skin");
    {
        PrefsBatch together(*p); // a purchase while there is no file: kept whole for the file to come
        p->setInt("speed", 2);
        p->setInt("coins", 4);
        p->maintenance(); // inside the batch: nothing is tried
    }
    p->maintenance(); // still locked
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    p->maintenance();
    EXPECT_TRUE(log.contains("can be opened now", LogLevel::Info));
    EXPECT_EQ(p->getInt("level"), 30);
    p.reset();
    auto q = open();
    EXPECT_EQ(q->getInt("level"), 30);
    EXPECT_EQ(q->getInt("coins"), 4);
    EXPECT_EQ(q->getInt("speed"), 2);
    EXPECT_FALSE(q->hasKey("skin"));
}

// Another process holding the write lock stands in for any write that fails (disk full behaves the same
// for the store): the session keeps the value, the log says so once, and a later maintenance saves it.
TEST_F(PrefsFile, FailedWriteKeepsTheValueAndIsRetried) {
    auto p = open();
    p->setInt("coins", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing anything, so the store's
    // writes fail until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    p->setInt("coins", 2);
    p->setString("name", "held");
    EXPECT_EQ(p->getInt("coins"), 2);
    const auto errors = std::count_if(log.lines().begin(), log.lines().end(),
                                      [](const LogLine& l) { return l.level == LogLevel::Error; });
    // Two writes failed, coins and name, but they belong to one run of failures and share one
    // error.
    EXPECT_EQ(errors, 1) << "one error per run of failures";
    EXPECT_TRUE(log.contains("could not save", LogLevel::Error));
    p->maintenance(); // still locked: fails quietly, keeps the values
    EXPECT_EQ(p->getString("name"), "held");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // No setter is called after the lock is gone, so whatever reaches the disk was saved by this
    // call.
    p->maintenance();
    EXPECT_TRUE(log.contains("saving works again", LogLevel::Info));
    p.reset();
    auto q = open();
    EXPECT_EQ(q->getInt("coins"), 2);
    EXPECT_EQ(q->getString("name"), "held");
}

TEST_F(PrefsFile, MaintenanceFoldsTheWalIntoTheFile) {
    auto p = open();
    // One key rewritten 100 times leaves a single row but keeps adding to the WAL.
    for (int i = 0; i < 100; ++i) p->setInt("k", i);
    const fs::path wal = db().string() + "-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    p->maintenance();
    // Zero is stricter than a plain checkpoint, which copies the pages but may leave the WAL at
    // its old size.
    EXPECT_EQ(fs::file_size(wal), 0u);

    // The main file alone now holds the data: a reader that ignores the WAL sees the last value.
    p.reset();
    // Closing may already have deleted the WAL; remove then returns false and does not throw.
    fs::remove(wal);
    EXPECT_EQ(open()->getInt("k"), 99);
}

TEST(DefaultProfileDir, FollowsTheXdgDataFolder) {
    struct Case {
        const char* xdg; // nullptr: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/x", "/home/a", "/data/x/plankway"},
        {nullptr, "/home/a", "/home/a/.local/share/plankway"},
        {"", "/home/a", "/home/a/.local/share/plankway"},
        {"relative/dir", "/home/a", "/home/a/.local/share/plankway"}, // relative values are invalid
    };
    // Copied into strings because setenv may invalidate the pointer that getenv returned.
    const std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    // Kept apart from the text, since an empty string cannot tell a variable that was unset from
    // one that was empty.
    const bool hadXdg = std::getenv("XDG_DATA_HOME") != nullptr;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // EXPECT rather than ASSERT, so a failed case still reaches the lines that restore the
        // environment for later tests.
        EXPECT_EQ(defaultProfileDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
    if (hadXdg) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", oldHome.c_str(), 1);
}

} // namespace
} // namespace pw
