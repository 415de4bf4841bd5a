/*
 * Joins a freshly built level to the racer, camera and play screen that it finds through their
 * Instance references, skipping whichever is absent. References pass both ways before the racer is
 * placed and reset; opponents are revealed later, by a separate routine.
 */
#include "core/GameManager.h"
#include "platform/core/translations.h"

#include "core/PlayerScript.h"
#include "core/playGame.h"
#include "progression/infoPlayer.h"
#include "race/eventCamera.h"

using namespace pw;

void GameManager::awake() {
    auto* racer = PlayerScript::Instance.get();
    if (racer) {
        cameraAnim = racer->cameraAnim;
        txtNamePlayer = racer->txtNamePlayer;
        cameraPlayer = racer->cameraPlayer;
        posCameraPlay = racer->posCameraPlay;
        racer->posEndWin = posEndWin;
        racer->vectorStep = vectorStep;
    }
    if (auto* cam = eventCamera::Instance.get()) {
        cam->posCameraLose = posCameraLose;
        cam->posTagetEnd = posTagetEnd;
    }
    if (racer) {
        if (Transform* start = posPlayer.get()) {
            // Moves the body's transform when the racer has one, otherwise the racer's own.
            Transform& t = racer->rb ? racer->rb->transform() : racer->transform();
            t.setPosition(start->position());
        }
        if (auto* anim = cameraAnim.get())
            if (Transform* holder = cameraPlayer.get()) {
                anim->transform().setParent(holder, true);
                anim->transform().setLocalPosition(Vec3(0));
            }
        // Runs after the placement because it clears rotation, velocity and race flags but leaves
        // the racer's position alone.
        racer->resetPlayer();
    }
    if (auto* pg = playGame::Instance.get()) {
        pg->destroyPanelWood();
        if (Object* pause = pg->btnPause.get()) pause->setActive(true); // hidden by the last finish
    }
    // The previous level's controller is gone by now; a stray second one must not take over.
    if (!Instance) Instance = Ref<GameManager>(this);
    if (auto* label = txtNamePlayer.get())
        label->text = infoPlayer::namePlayer.empty() ? tr("race.player") : infoPlayer::namePlayer;
}

void GameManager::eventShowAi() { startRoutine(showAi()); }

// The first opponent appears at once and the others follow time seconds apart: with three and 0.5,
// at 0, 0.5 and 1 s. countAi is a member, so a later call carries on from where the last one
// stopped.
Routine GameManager::showAi() {
    while (true) {
        Transform* ais = parentAi.get();
        if (!ais || countAi >= ais->childCount()) co_return;
        ais->child(countAi)->object().setActive(true);
        ++countAi;
        co_await waitSeconds(time);
    }
}
