#include "race/finalWin.h"

#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "platform/nav/spline_mover.h"
#include "values/tags.h"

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
    if (other.object().compareTag(tag::Player)) arrivePlayer();
    else if (other.object().compareTag(tag::ai)) arriveOpponent(other);
}

void finalWin::arrivePlayer() {
    if (!playerSc) playerSc = PlayerScript::Instance; // the racer may register after the level starts
    PlayerScript* racer = playerSc.get();
    // A racer is finished once per race: its capsule and its trigger may both cross, and it may cross back.
    if (!racer || racer->isFinish) return;
    racer->isFinish = true;
    arrivals_.emplace_back(racer->object());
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
    Object& o = other.object();
    auto* pathFinding = o.getComponentInParent<aiScript>();
    auto* spline = o.getComponentInParent<aiScript2>();
    const bool isPathFinding = pathFinding && pathFinding->enabled();
    if (!isPathFinding && !spline) return; // a collider tagged "ai" with no racer behind it
    // A fallen or knocked-out opponent may still drift into the volume; it takes no place.
    if (isPathFinding ? pathFinding->isDie || pathFinding->isFinish : spline->isDie || spline->isFinish) return;
    Object& racer = isPathFinding ? pathFinding->object() : spline->object();
    if (isPathFinding) pathFinding->isFinish = true;
    else spline->isFinish = true;
    o.setTag(tag::Untagged); // a finished opponent no longer reads as a racer to anything
    if (!isPathFinding)
        if (auto* mover = racer.getComponent<SplineMover>()) mover->stop();
    arrivals_.emplace_back(racer);
    const Vec3 place = endPlace(indexPeople);
    const Vec3 facing = tagetCamera ? tagetCamera->position() : place;
    if (indexPeople == 0) {
        if (isPathFinding) pathFinding->moveposEndWin(place, facing);
        else spline->moveposEndWin(place, facing);
        peopleWin = place;
    } else {
        if (isPathFinding) pathFinding->moveposEndLose(place, peopleWin);
        else spline->moveposEndLose(place, peopleWin);
    }
    ++indexPeople;
}

int finalWin::arrivalPlace(const Object& racer) const {
    for (std::size_t i = 0; i < arrivals_.size(); ++i)
        if (arrivals_[i].get() == &racer) return static_cast<int>(i) + 1;
    return 0;
}
