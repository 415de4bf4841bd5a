#include "app/race_runner.h"

#include "content/content.h"
#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "progression/infoPlayer.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "platform/services/ads.h"
#include "race/loadingGame.h"

#include <chrono>

using namespace pw;

namespace plankway {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
constexpr long kTimeoutFrames = 10L * 60 * 60; // 10 simulated minutes

int shownPanel() {
    auto* p = hideShowPanel::Instance.get();
    return p ? p->shownPanel() : -1;
}

bool loadingDone() {
    auto* lg = loadingGame::Instance.get();
    return (!lg || (lg->finishLoadingFirst && lg->finishLoadingReset)) && Ads::shownScreen() == Ads::Screen::None;
}
} // namespace

bool lobbyTakesInput() { return shownPanel() == 0 && GameManager::Instance && loadingDone() && PlayerScript::Instance; }

RaceRunner::RaceRunner(Engine& e, std::ostream& out) : engine_(e), out_(out), pilot_(e) {}

bool RaceRunner::frame() {
    if (closed_) return false;
    if (frame_) closed_ = !frame_();
    else engine_.step(kFrame);
    return !closed_;
}

bool RaceRunner::waitFor(const std::function<bool()>& ready, int maxFrames) {
    for (int i = 0; i < maxFrames && !closed_; ++i) {
        if (ready()) return true;
        frame();
        ++totalFrames_;
    }
    return ready();
}

RaceResult RaceRunner::playOne() {
    RaceResult r;
    // The lobby, a level built and the loading bar gone.
    waitFor(lobbyTakesInput, 600);
    r.level = loadLevel::levelNumberFor(infoPlayer::levelPlayer);
    if (auto* lv = loadLevel::Instance.get())
        if (Transform* a = lv->posLevel.get(); a && a->childCount() > 0) {
            const std::string& n = a->child(a->childCount() - 1)->object().name();
            if (n.rfind("Level", 0) == 0) r.level = std::atoi(n.c_str() + 5);
        }
    pilot_.tap("PlayUi", "PanelLobby/Play");
    pilot_.setSteering(true);
    long frames = 0;
    while (frames < kTimeoutFrames && !closed_) {
        frame();
        ++frames;
        int panel = shownPanel();
        if (panel == 2 || panel == 3) break;
    }
    pilot_.setSteering(false);
    int panel = shownPanel();
    auto* racer = PlayerScript::Instance.get();
    r.planks = racer ? racer->plankCount() : 0;
    if (panel == 2) {
        r.outcome = RaceResult::Outcome::Finished;
        if (auto* lv = loadLevel::Instance.get()) r.place = lv->rankPlayer + 1;
        r.coins = racer ? racer->cointWin : 0;
        // The rate prompt may come up 0.8 s after the panel; answer it as a player would, then go on.
        waitFor([] { return false; }, 60);
        if (pilot_.tap("PlayUi", "PanelResult/PanelRate/PopUp/Close")) waitFor([] { return false; }, 30);
        pilot_.tap("PlayUi", "PanelResult/Next");
    } else if (panel == 3) {
        r.outcome = RaceResult::Outcome::Fell;
        waitFor([] { return false; }, 30);
        pilot_.tap("PlayUi", "PanelLose/Retry");
    } else {
        r.outcome = RaceResult::Outcome::Timeout;
        if (auto* lv = loadLevel::Instance.get()) lv->eventLoadLevel();
    }
    r.frames = frames;
    totalFrames_ += frames;
    // Past the panel: the rebuild, the reset bar and any advert run before the next lobby.
    waitFor([] { return shownPanel() != 2 && shownPanel() != 3; }, 600);
    return r;
}

namespace {
const char* outcomeName(RaceResult::Outcome o) {
    switch (o) {
    case RaceResult::Outcome::Finished: return "finished";
    case RaceResult::Outcome::Fell: return "fell";
    case RaceResult::Outcome::Timeout: break;
    }
    return "timeout";
}

std::string playerFlagName(const PlayerScript* racer) {
    const auto& names = infoPlayer::listStrFlag;
    const int id = racer ? racer->idFlag : 0;
    return id >= 0 && id < static_cast<int>(names.size()) ? names[id] : "default";
}
} // namespace

void RaceRunner::logRace(int race, const RaceResult& r) {
    if (!log_) return;
    nlohmann::ordered_json player = {{"name", infoPlayer::namePlayer},
                             {"flag", playerFlagName(PlayerScript::Instance.get())},
                             {"outcome", outcomeName(r.outcome)},
                             {"place", r.place > 0 ? nlohmann::ordered_json(r.place) : nlohmann::ordered_json(nullptr)},
                             {"coins", r.coins},
                             {"planks", r.planks}};
    log_->write({{"race", race}, {"level", r.level}, {"frames", r.frames}, {"player", std::move(player)},
                 {"opponents", nlohmann::ordered_json::array()}});
}

int RaceRunner::run(int races) {
    pilot_.install();
    const auto start = std::chrono::steady_clock::now();
    if (engine_.scenes().activeScene().empty()) engine_.scenes().loadNow(content::kFirstScene);
    int finished = 0, fell = 0, timeout = 0, played = 0;
    for (int i = 1; i <= races && !closed_; ++i) {
        RaceResult r = playOne();
        if (closed_) break;
        ++played;
        const char* what = outcomeName(r.outcome);
        finished += r.outcome == RaceResult::Outcome::Finished;
        fell += r.outcome == RaceResult::Outcome::Fell;
        timeout += r.outcome == RaceResult::Outcome::Timeout;
        out_ << "race " << i << " level " << r.level << " " << what << " place "
             << (r.place > 0 ? std::to_string(r.place) : "-") << " coins " << r.coins << " frames " << r.frames << "\n"
             << std::flush;
        logRace(i, r);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", wall);
    out_ << "summary races " << played << " finished " << finished << " fell " << fell << " timeout " << timeout
         << " frames " << totalFrames_ << " seconds " << buf << " fps "
         << static_cast<long>(wall > 0 ? totalFrames_ / wall : 0) << "\n";
    return timeout > 0 ? 1 : 0;
}

} // namespace plankway
