// The profile store's write-ahead log under bursts of writes, and the checkpoint at scene loads.

#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/storage/prefs.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace pw;

namespace {

struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "pw-wal-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::uintmax_t walSize(const fs::path& dir) {
    std::error_code ec;
    auto n = fs::file_size(dir / "profile.db-wal", ec);
    return ec ? 0 : n;
}

// Counts its maintenance calls; the rest is the memory store.
struct CountingPrefs : Prefs {
    std::unique_ptr<Prefs> inner = makeMemoryPrefs();
    int* maintained;
    explicit CountingPrefs(int* m) : maintained(m) {}
    std::int32_t getInt(const std::string& k, std::int32_t d) override { return inner->getInt(k, d); }
    float getFloat(const std::string& k, float d) override { return inner->getFloat(k, d); }
    std::string getString(const std::string& k, const std::string& d) override { return inner->getString(k, d); }
    void setInt(const std::string& k, std::int32_t v) override { inner->setInt(k, v); }
    void setFloat(const std::string& k, float v) override { inner->setFloat(k, v); }
    void setString(const std::string& k, const std::string& v) override { inner->setString(k, v); }
    bool hasKey(const std::string& k) override { return inner->hasKey(k); }
    void deleteKey(const std::string& k) override { inner->deleteKey(k); }
    void deleteAll() override { inner->deleteAll(); }
    void maintenance() override { ++*maintained; }
};

} // namespace

TEST(StoreLog, StaysNearItsBoundUnderABurstOfWrites) {
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    LogSink log;
    log.echo = false;
    auto prefs = openSqlitePrefs(dir.path, log);
    const std::string coins(900, 'c');
    // Unchecked the log grows by about 5 MB per thousand writes and never shrinks. Checked, it is started
    // afresh again and again (how far past its bound it gets depends on how busy the disk is).
    std::uintmax_t largest = 0, last = 0;
    int restarts = 0;
    for (int i = 0; i < 20000; ++i) {
        prefs->setString("key" + std::to_string(i % 3000), coins + std::to_string(i));
        if (i % 100 != 0) continue;
        const std::uintmax_t now = walSize(dir.path);
        if (now < last) ++restarts;
        last = now;
        largest = std::max(largest, now);
    }
    EXPECT_GE(restarts, 3);
    EXPECT_LT(largest, 64u << 20) << "the log grew to " << (largest >> 20) << " MB";
    EXPECT_EQ(prefs->getString("key1999"), coins + "19999");
    prefs.reset();
    auto again = openSqlitePrefs(dir.path, log);
    EXPECT_EQ(again->getString("key2999"), coins + "17999");
}

TEST(StoreLog, SceneLoadsRunTheStoresMaintenance) {
    pw::test::WorldFixture w;
    int maintained = 0;
    w.engine.setPrefs(std::make_unique<CountingPrefs>(&maintained));
    w.engine.scenes().registerScene("race", [](Engine& e) { e.create("island"); });
    w.engine.scenes().loadNow("race");
    EXPECT_EQ(maintained, 1);
    w.engine.scenes().loadAsync("race");
    w.step(3);
    EXPECT_EQ(maintained, 2);
}
