#pragma once
// The real game on the headless world: the content registered, the first scene loaded, and frames stepped
// until the play scene's lobby is up with level 1 built. The preferences store records every write, so a
// test can tell "nothing was written" from "the same value was written".
//
//   PlayScene g;           // fresh profile, lobby up
//   g.play();              // the play button
//   g.stepUntil([&] { return g.level()->startGame; });

#include "platform/core/scene_manager.h"
#include "tests/support/racer_scene.h" // resetProfileMirror, audioCount
#include "tests/support/world_fixture.h"

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/services/ads.h"
#include "platform/storage/prefs.h"
#include "race/hideShowPanel.h"
#include "race/loadingGame.h"
#include "scenes/content.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pw::test {

// A test world keeps its profile in memory, with no folder, so the game's start-up analytics check reports
// the folder missing: the one error every start of the game's scenes logs in a test and never in a game.
inline void expectNoProfileFolder(WorldFixture& w) {
    w.expectError("Could not resolve all analytics dependencies: UnavailableMissing");
}

class RecordingPrefs final : public Prefs {
public:
    explicit RecordingPrefs(std::unique_ptr<Prefs> inner) : inner_(std::move(inner)) {}
    // Runs before every write reaches the store, while set.
    std::function<void()> beforeWrite;
    std::int32_t getInt(const std::string& k, std::int32_t d) override { return inner_->getInt(k, d); }
    float getFloat(const std::string& k, float d) override { return inner_->getFloat(k, d); }
    std::string getString(const std::string& k, const std::string& d) override { return inner_->getString(k, d); }
    void setInt(const std::string& k, std::int32_t v) override {
        if (beforeWrite) beforeWrite();
        writes.push_back(k);
        inner_->setInt(k, v);
    }
    void setFloat(const std::string& k, float v) override {
        if (beforeWrite) beforeWrite();
        writes.push_back(k);
        inner_->setFloat(k, v);
    }
    void setString(const std::string& k, const std::string& v) override {
        if (beforeWrite) beforeWrite();
        writes.push_back(k);
        inner_->setString(k, v);
    }
    bool hasKey(const std::string& k) override { return inner_->hasKey(k); }
    void deleteKey(const std::string& k) override {
        if (beforeWrite) beforeWrite();
        inner_->deleteKey(k);
    }
    void deleteAll() override { inner_->deleteAll(); }
    void maintenance() override { inner_->maintenance(); }
    void beginBatch() override { inner_->beginBatch(); }
    void endBatch() override {
        if (beforeWrite) beforeWrite(); // the moment before a batch commits is one more place to stop
        inner_->endBatch();
    }

    [[nodiscard]] int writesOf(const std::string& key) const {
        int n = 0;
        for (auto& k : writes) n += k == key;
        return n;
    }
    std::vector<std::string> writes;

private:
    std::unique_ptr<Prefs> inner_;
};

struct PlayScene {
    WorldFixture w;
    RecordingPrefs* prefs = nullptr;

    // `seed` fills the fresh store before the game reads it (a returning player). A lobby on a date whose
    // daily reward is still to take opens the calendar over everything; unless `keepDaily`, it is closed
    // again as a player would, so the lobby takes presses and keys. `store` replaces the memory store (a
    // file store, for a test of what reaches the file).
    explicit PlayScene(const std::function<void(Prefs&)>& seed = {}, bool keepDaily = false,
                       std::unique_ptr<Prefs> store = nullptr) {
        resetProfileMirror();
        expectNoProfileFolder(w);
        auto p = std::make_unique<RecordingPrefs>(store ? std::move(store) : makeMemoryPrefs());
        if (seed) seed(*p);
        p->writes.clear();
        prefs = p.get();
        w.engine.setPrefs(std::move(p));
        content::registerContent(w.engine);
        w.engine.scenes().loadNow(content::kFirstScene);
        lobbyReady = stepUntil(
            [] {
                auto* panels = hideShowPanel::Instance.get();
                auto* lg = loadingGame::Instance.get();
                return panels && panels->shownPanel() == 0 && GameManager::Instance && PlayerScript::Instance && lg &&
                       lg->finishLoadingFirst && lg->finishLoadingReset && Ads::shownScreen() == Ads::Screen::None;
            },
            600);
        if (!keepDaily) closeDaily();
    }

    bool stepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            w.step();
        }
        return done();
    }

    [[nodiscard]] playGame* start() const { return playGame::Instance.get(); }
    [[nodiscard]] GameManager* level() const { return GameManager::Instance.get(); }
    [[nodiscard]] PlayerScript* racer() const { return PlayerScript::Instance.get(); }
    [[nodiscard]] int panel() const {
        auto* p = hideShowPanel::Instance.get();
        return p ? p->shownPanel() : -1;
    }
    void play() { start()->eventPlayGame(); }
    // Closes the daily calendar if it is open.
    void closeDaily() {
        if (Object* ui = w.engine.findRoot("PlayUi"))
            if (Transform* daily = ui->transform().find("PanelDaily")) daily->object().setActive(false);
    }
    // Takes the opponents off the course before the race, for a test about the player's own planks.
    void clearField() {
        if (auto* gm = level())
            if (Transform* slots = gm->parentAi.get())
                for (Transform* slot : slots->children()) slot->object().destroy();
        w.step();
    }
    [[nodiscard]] std::string countdownText() const { return start()->txtCountDown->text; }

    bool lobbyReady = false;
};

} // namespace pw::test
