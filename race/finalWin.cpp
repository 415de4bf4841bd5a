#include "race/finalWin.h"

#include "core/PlayerScript.h"
#include "core/playGame.h"

using namespace pw;

void finalWin::start() {
    Instance = Ref<finalWin>(this);
    playerSc = PlayerScript::Instance;
}

Vec3 finalWin::endPlace(int index) const {
    Transform* places = posEnd.get();
    if (!places || places->childCount() == 0) return transform().position();
    return places->child(std::min(index, places->childCount() - 1))->position();
}

void finalWin::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Player")) arrivePlayer();
    else if (other.object().compareTag("ai")) arriveOpponent(other);
}

void finalWin::arrivePlayer() {
    if (!playerSc) playerSc = PlayerScript::Instance; // the racer may register after the level starts
    PlayerScript* racer = playerSc.get();
    // A racer is finished once per race: its capsule and its trigger may both cross, and it may cross back.
    if (!racer || racer->isFinish) return;
    racer->isFinish = true;
    // From here the race always reaches its result panel: Home in the middle of the finish would pay
    // nothing, raise the level anyway, or leave the racer on the staircase in the lobby.
    if (auto* pg = playGame::Instance.get())
        if (Object* pause = pg->btnPause.get()) pause->setActive(false);
    const Vec3 place = endPlace(indexPeople);
    if (indexPeople == 0) {
        racer->movePosEndWin();
        peopleWin = place;
    } else {
        racer->moveposEndLose(place, peopleWin);
    }
    ++indexPeople;
}

void finalWin::arriveOpponent(Collider& other) {
    // The opponents' racer components arrive with the opponents. Here goes: find aiScript / aiScript2 on
    // the collider's object or its ancestors (the path-agent variant when its aiScript is enabled), and
    // return if it has fallen (isDie) or finished (isFinish); then mark it finished, and for the spline
    // variant stop its spline mover.
    other.object().setTag("Untagged"); // a finished opponent no longer reads as a racer to anything
    const Vec3 place = endPlace(indexPeople);
    if (indexPeople == 0) {
        // Here goes: the racer's moveposEndWin(place, tagetCamera position).
        peopleWin = place;
    } else {
        // Here goes: the racer's moveposEndLose(place, peopleWin).
    }
    ++indexPeople;
}
