#include "race/loadLevel.h"

#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "platform/core/animator.h"
#include "platform/core/resources.h"
#include "platform/core/tween.h"
#include "progression/artCharacter.h"
#include "progression/infoPlayer.h"
#include "race/ItemRank.h"
#include "race/changeColorMap.h"
#include "race/eventProcess.h"
#include "values/names.h"
#include "values/tags.h"

using namespace pw;

namespace {
const Vec4 kPlayerColour(0.9529412f, 0.3529412f, 0.07843138f, 1);
const Vec4 kOpponentColour(0.4528302f, 0.4528302f, 0.4528302f, 1);
} // namespace

void loadLevel::awake() {
    Instance = Ref<loadLevel>(this);
    eventLoadCharacter();
}

void loadLevel::start() { eventLoadLevel(); }

int loadLevel::levelNumberFor(int levelPlayer) {
    if (levelPlayer < 0) return 1;
    if (levelPlayer < content::kLevelCount) return levelPlayer + 1;
    return Random::range(content::kReplayLevelFirst, content::kLevelCount);
}

int loadLevel::levelAfter(int n, int levelPlayer) {
    if (levelPlayer < content::kLevelCount && n < content::kLevelCount) return n + 1;
    // The replays, in turn.
    return n >= content::kReplayLevelFirst && n + 1 < content::kLevelCount ? n + 1 : content::kReplayLevelFirst;
}

void loadLevel::eventLoadLevel() {
    resetRank();
    if (auto* pg = playGame::Instance.get())
        if (auto* coins = pg->txtCoint.get()) coins->text = std::to_string(infoPlayer::cointPlayer);
    if (auto* theme = changeColorMap::Instance.get()) theme->eventChangeColor();
    if (Transform* anchor = posLevel.get(); anchor && anchor->childCount() > 0) {
        leaving_ = Ref<Object>(anchor->child(0)->object());
        leaving_->destroy();
    }
    // Two builds asked for before the first one's wait is over (retry pressed twice in one frame) would
    // otherwise create two levels side by side under the anchor: the later request wins.
    stopRoutine(building_);
    building_ = startRoutine(Wait());
}

Routine loadLevel::Wait() {
    co_await waitSeconds(0.01f);
    // Destruction happens at the end of the frame that asked for it. A build asked for between frames
    // (a runner, a test) would otherwise wake before that, while the old level's controllers are still
    // registered, and the new level's controller would not take over.
    while (leaving_) co_await nextFrame();
    if (beforeBuild) beforeBuild();
    int n = levelNumberFor(infoPlayer::levelPlayer);
    for (int tried = 1; !buildLevel(n); ++tried) {
        // A missing template has said so already; a refused one is gone at the end of this frame.
        if (!engine().resources().hasTemplate(levelTemplate(n))) co_return;
        if (tried == content::kLevelCount) {
            Log::error("no level can be played: every level file fails its check");
            co_return;
        }
        const int next = levelAfter(n, infoPlayer::levelPlayer);
        Log::warning("level " + std::to_string(n) + " is skipped: level " + std::to_string(next) +
                     " is raced in its place");
        goOnTo(n, next);
        n = next;
        co_await nextFrame();
    }
}

std::string loadLevel::levelTemplate(int n) { return "Level/Level" + std::to_string(n); }

bool loadLevel::buildLevel(int n) {
    return engine().resources().instantiate(levelTemplate(n), posLevel.get()) != nullptr;
}

// A level the player cannot race counts as passed: the lobby shows the level raced, and a win goes on from
// there. The progress itself is not stored here: the saved level grows by a win alone. Past the last level
// the replays take over and the progress stays.
void loadLevel::goOnTo(int skipped, int next) {
    if (next <= skipped || infoPlayer::levelPlayer != skipped - 1) return;
    infoPlayer::levelPlayer = next - 1;
    if (auto* theme = changeColorMap::Instance.get()) theme->eventChangeColor();
    if (auto* bar = eventProcess::Instance.get()) bar->updateProcess();
}

void loadLevel::eventLoadCharacter() {
    Transform* looks = parentArtCharacter.get();
    auto* racer = PlayerScript::Instance.get();
    if (!looks) return;
    // A stored id with no look behind it wears the first look, as a stored skin or theme falls back.
    int id = infoPlayer::idCharacterPlayer;
    if (id < 0 || id >= looks->childCount()) id = 0;
    for (int i = 0; i < looks->childCount(); ++i) {
        Object& look = looks->child(i)->object();
        if (i == id) {
            look.setActive(true);
            if (racer) {
                racer->playerAnim = Ref<Animator>(look.getComponent<Animator>());
                racer->character = Ref<Object>(look);
                if (auto* art = look.getComponent<artCharacter>()) racer->crown = art->crown;
            }
        } else {
            look.setActive(false);
        }
    }
}

void loadLevel::setInfoRank(int idFlag, const std::string& name, int coint, bool isPlayer) {
    Transform* board = listRank.get();
    if (!board) return;
    Transform* rowT = board->child(rank);
    if (!rowT) return; // more finishers than rows: the board shows the first ones
    Object& row = rowT->object();
    auto* item = row.getComponent<ItemRank>();
    auto* bg = row.getComponent<UiImage>();
    const Vec4 colour = isPlayer ? kPlayerColour : kOpponentColour;
    if (bg) bg->sprite = isPlayer ? sprBgRankPlayer : sprBgRankAi;
    if (item) {
        if (auto* t = item->txtCoint.get()) t->color = colour;
        if (auto* t = item->txtName.get()) t->color = colour;
    }
    if (isPlayer) {
        if (auto* pg = playGame::Instance.get(); pg && item) pg->posStartHightLightCoint = item->posCoint;
        tween::scale(*this, row.transform(), Vec3(1.1f), 1.0f).loopsYoyo();
        rankPlayer = rank;
    }
    row.setActive(true);
    if (item) {
        const auto& flags = infoPlayer::listFlagSpriteObj;
        if (auto* img = item->imgFlag.get(); img && idFlag >= 0 && idFlag < static_cast<int>(flags.size()))
            img->sprite = flags[static_cast<std::size_t>(idFlag)];
        if (auto* t = item->txtName.get()) t->text = name;
        if (auto* t = item->txtCoint.get()) t->text = std::to_string(coint);
        if (auto* img = item->imgCoint.get()) img->sprite = sprRankPlanks;
    }
    ++rank;
}

void loadLevel::setCointRankPlayer(int coint) {
    Transform* board = listRank.get();
    if (!board) return;
    if (Transform* row = board->child(rankPlayer))
        if (auto* item = row->object().getComponent<ItemRank>()) {
            if (auto* t = item->txtCoint.get()) t->text = std::to_string(coint);
            if (auto* img = item->imgCoint.get()) img->sprite = sprRankCoins;
        }
}

void loadLevel::resetRank() {
    rank = 0;
    if (Transform* board = listRank.get())
        for (Transform* row : board->children()) {
            tween::rewind(*row);
            row->object().setActive(false);
        }
}

std::vector<Object*> loadLevel::winSteps() const {
    std::vector<Object*> out;
    Transform* anchor = posLevel.get();
    if (!anchor || anchor->childCount() == 0) return out;
    std::function<void(Transform&)> walk = [&](Transform& t) {
        if (t.object().compareTag(tag::stepWin) && t.object().getComponent<pw::BoxCollider>())
            out.push_back(&t.object());
        for (Transform* c : t.children()) walk(*c);
    };
    walk(*anchor->child(anchor->childCount() - 1));
    return out;
}
