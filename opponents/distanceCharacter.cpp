#include "opponents/distanceCharacter.h"
#include "platform/core/translations.h"

#include "core/GameManager.h"
#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "opponents/eventLoadAi.h"

#include <algorithm>
#include <glm/geometric.hpp>

using namespace pw;

void distanceCharacter::start() {
    Instance = Ref<distanceCharacter>(this);
    listDistance.clear();
    if (auto* roster = eventLoadAi::Instance.get()) characterGame = roster->characterGame;
    // Without a roster the list still gets one entry, so writing entry 0 below stays within
    // bounds.
    if (characterGame.empty()) characterGame.resize(1);
    if (auto* racer = PlayerScript::Instance.get()) characterGame[0] = Ref<Transform>(racer->transform());
    // The roster keeps the same list: the racer list is one array shared by both.
    if (auto* roster = eventLoadAi::Instance.get(); roster && !roster->characterGame.empty())
        roster->characterGame[0] = characterGame[0];
}

namespace {
// Farther than any racer still running can be: a level lies within 2,000 units of the origin.
constexpr float kBehindEveryRunner = 1e6f;

// Fallen or knocked out. Its body may still fly or sink anywhere, the finish point's side included.
bool isOut(const Object& racer) {
    if (auto* p = racer.getComponent<PlayerScript>()) return p->isDie;
    if (auto* a = racer.getComponent<aiScript>(); a && a->enabled()) return a->isDie;
    if (auto* a2 = racer.getComponent<aiScript2>()) return a2->isDie;
    return false;
}
} // namespace

float distanceCharacter::distanceOf(const Ref<Transform>& racer) const {
    Transform* t = racer.get();
    // A racer gone from the list (never in a running level) ranks last rather than first.
    if (!t) return 1e30f;
    const float d = glm::distance(t->position(), transform().position());
    // A racer that is out ranks behind every racer still running, wherever it is.
    return isOut(t->object()) ? kBehindEveryRunner + d : d;
}

void distanceCharacter::update() {
    auto* gm = GameManager::Instance.get();
    if (!gm || gm->winer || !gm->startGame || characterGame.empty()) return;
    listDistance.clear();
    for (auto& racer : characterGame) listDistance.push_back(distanceOf(racer));
    // The first of equal distances leads: the player before any opponent, opponents in slot order.
    const int leader =
        static_cast<int>(std::min_element(listDistance.begin(), listDistance.end()) - listDistance.begin());
    // Sorting breaks the link between position and racer, so the leader's index has to be taken
    // before this. Distances 12, 7, 9, 20 give leader 1, then sort to 7, 9, 12, 20.
    std::sort(listDistance.begin(), listDistance.end());
    distancePlayer = distanceOf(characterGame[0]);
    // The exact float search works because entry 0 was measured the same way in the loop above. It
    // stops at the first match, so a tie gives the player the better rank: 12 in 7, 9, 12, 20 is
    // found at index 2, rank 3.
    rankPlayer = 1 + static_cast<int>(std::find(listDistance.begin(), listDistance.end(), distancePlayer) -
                                      listDistance.begin());
    if (rankPlayer != saveRankPlayer) {
        updateRankPlayer();
        saveRankPlayer = rankPlayer;
    }
    // saveIndex is one-based, so its initial 0 matches no leader and the first ranked frame always
    // crowns someone.
    if (saveIndex != leader + 1) crownLeader(leader);
}

void distanceCharacter::crownLeader(int leader) {
    Log::info("CHANGECHARACTER");
    saveIndex = leader + 1;
    // The old crown comes off before the new one goes on, through whichever saved references are
    // set.
    if (auto* p = savePlayerScript.get())
        if (auto* c = p->crown.get()) c->setActive(false);
    if (auto* a = saveAiScript.get())
        if (auto* c = a->crown.get()) c->setActive(false);
    if (auto* a = saveAiScript2.get())
        if (auto* c = a->crown.get()) c->setActive(false);
    // An empty entry measures 1e30, so it can lead only when no racer measures less; then nobody
    // is crowned.
    Transform* t = characterGame[static_cast<std::size_t>(leader)].get();
    if (!t) return;
    Object& racer = t->object();
    if (auto* p = racer.getComponent<PlayerScript>()) {
        if (auto* c = p->crown.get()) c->setActive(true);
        savePlayerScript = Ref<PlayerScript>(p);
        saveAiScript.reset();
        saveAiScript2.reset();
    } else if (auto* a = racer.getComponent<aiScript>()) {
        // Every template carries an aiScript, so this crown serves either kind of opponent.
        if (auto* c = a->crown.get()) c->setActive(true);
        saveAiScript = Ref<aiScript>(a);
        savePlayerScript.reset();
    } else if (auto* a2 = racer.getComponent<aiScript2>()) {
        if (auto* c = a2->crown.get()) c->setActive(true);
        saveAiScript2 = Ref<aiScript2>(a2);
        savePlayerScript.reset();
    }
}

std::string distanceCharacter::rankSuffix(int rank) {
    switch (rank) {
    case 1: return tr("rank.1");
    case 2: return tr("rank.2");
    case 3: return tr("rank.3");
    default: return tr("rank.n");
    }
}

void distanceCharacter::updateRankPlayer() {
    auto* pg = playGame::Instance.get();
    if (!pg) return;
    if (auto* t = pg->txtRankPlayer.get()) t->text = std::to_string(rankPlayer);
    if (auto* t = pg->txtRankExtraPlayer.get()) t->text = rankSuffix(rankPlayer);
}
