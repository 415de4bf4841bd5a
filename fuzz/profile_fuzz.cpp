// libFuzzer target for the profile as the game loads it: the store opens a profile folder's profile.db
// (or moves it aside), and the profile component reads its values into the mirror with their limits.
// An input whose first byte is odd describes rows of a well-formed store, one "key<TAB>kind<TAB>value"
// line each (value: i<int>, f<real>, t<text>, b<blob>, n for null), so the fuzzer reaches every value
// check; any other input is the file's bytes. Seeds: profiles written by the game (fuzz/README.md).
//   build-fuzz/profile_fuzz -max_total_time=300 fuzz/corpus_profile

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

void writeRows(const fs::path& file, const std::string& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return;
    // One unsynced transaction: the fixture's writes need no durability, and a sync per row halves the runs.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES(?1, ?2, ?3)", -1, &ins, nullptr);
    std::size_t at = 0;
    while (ins && at < rows.size()) {
        std::size_t end = rows.find('\n', at);
        if (end == std::string::npos) end = rows.size();
        const std::string line = rows.substr(at, end - at);
        at = end + 1;
        const std::size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        const std::string key = line.substr(0, t1), kind = line.substr(t1 + 1, t2 - t1 - 1),
                          value = line.substr(t2 + 1);
        sqlite3_bind_text(ins, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 2, std::strtoll(kind.c_str(), nullptr, 10));
        const std::string v = value.empty() ? "" : value.substr(1);
        switch (value.empty() ? 'n' : value[0]) {
        case 'i': sqlite3_bind_int64(ins, 3, std::strtoll(v.c_str(), nullptr, 10)); break;
        case 'f': sqlite3_bind_double(ins, 3, std::strtod(v.c_str(), nullptr)); break;
        case 't': sqlite3_bind_text(ins, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); break;
        case 'b': sqlite3_bind_blob(ins, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); break;
        default: sqlite3_bind_null(ins, 3); break;
        }
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path dir = fs::temp_directory_path() / ("plankway-profile-fuzz-" + std::to_string(::getpid()));
    static pw::Engine* engine = [] {
        auto* e = new pw::Engine();
        e->setHeadless(true);
        e->log().echo = false;
        e->log().keep = 64;
        return e;
    }();
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (size > 0 && (data[0] & 1)) {
        writeRows(dir / "profile.db", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        std::ofstream out(dir / "profile.db", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine->setPrefs(pw::openSqlitePrefs(dir, engine->log()));
    pw::Object& profile = engine->create("Profile");
    profile.addComponent<infoPlayer>();
    engine->step(1.0f / 60.0f);
    if (pw::text::characters(infoPlayer::namePlayer) > static_cast<std::size_t>(infoPlayer::kNameLength) ||
        pw::text::printable(infoPlayer::namePlayer) != infoPlayer::namePlayer || infoPlayer::levelBonusPanel < 0 ||
        infoPlayer::levelBonusPanel > infoPlayer::kMaxBonusPanel)
        __builtin_trap();
    profile.destroy();
    engine->step(1.0f / 60.0f);
    engine->setPrefs(pw::makeMemoryPrefs()); // closes the file before the next input replaces it
    return 0;
}
