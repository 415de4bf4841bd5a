// The finish: the winner's walk and run up the win steps, or the loser's walk to its end place; the pay.
#include "core/PlayerScript.h"

#include "core/GameManager.h"
#include "core/carriedPlank.h"
#include "core/playGame.h"
#include "platform/core/tween.h"
#include "platform/services/analytics.h"
#include "platform/storage/prefs.h"
#include "progression/infoPlayer.h"
#include "race/eventCamera.h"
#include "race/eventProcess.h"
#include "race/hideShowPanel.h"
#include "race/loadLevel.h"
#include "race/soundManager.h"

using namespace pw;

namespace {

void advanceLevelNumber() { infoPlayer::advanceLevel(); }

// The level bar comes up where the rank and the boost bars stood: those are over with the race.
void showResultProgress() {
    if (auto* panels = hideShowPanel::Instance.get()) panels->showProcess(true);
    if (auto* pg = playGame::Instance.get())
        if (Object* hud = pg->hudRace.get()) hud->setActive(false);
}
} // namespace

// Stops the racer, then chains the moves: 0.8 s to `posEndWin` while turning, 0.5 s of turning
// towards `vectorStep`, and at the end of that `endGameWin` goes up. From then on `update` calls
// `winRunStep`. The chain hangs on `posEndWin`, so the level must have set that mark for the win
// run to begin.
void PlayerScript::movePosEndWin() {
    Log::info("WINNNN");
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioRun(0);
    setRank();
    Rigidbody* body = rb.get();
    if (body) {
        body->setVelocity(Vec3(0));
        body->setConstraints(RigidbodyConstraints::FreezeRotation);
    }
    if (auto* gm = GameManager::Instance.get()) gm->winer = true;
    if (auto* a = playerAnim.get()) a->setBool("InJump", false);
    speed = 0;
    // This stays false: `update` copies the flag from `GameManager` only until `isStartGame` is
    // set, which happened on the first running frame. `MoveCharacter` and the ground probe
    // therefore stop here.
    startGame = false;
    Transform& t = body ? body->transform() : transform();
    if (Transform* mark = posEndWin.get()) {
        tween::rotateQuat(*this, t, groundLookRotation(mark->position() - t.position()), 0.6f);
        tween::move(*this, t, mark->position(), 0.8f).ease(Ease::OutSine).onComplete([this] {
            Rigidbody* b = rb.get();
            Transform& tt = b ? b->transform() : transform();
            Vec3 towards = vectorStep ? vectorStep->position() - tt.position() : tt.forward();
            tween::rotateQuat(*this, tt, groundLookRotation(towards), 0.5f).onComplete([this] {
                endGameWin = true;
                // With `speedFast` at 9 the run starts at 11, which is also the number of passes
                // `reductionSpeed` later needs to bring it to zero.
                speed = static_cast<float>(speedFast + 2);
                if (auto* a = playerAnim.get()) a->setBool("HasPlanks", false);
            });
        });
    }
    advanceLevelNumber();
    showResultProgress();
    if (auto* bar = eventProcess::Instance.get()) bar->updateProcess1();
}

// One frame of the run up the staircase: spend a plank as a falling step and climb 0.6 per unit run.
void PlayerScript::winRunStep() {
    // The plank goes first. Once the stack is empty this call leads to `jumpLast`, which starts
    // the slowdown, while the move below carries on with whatever speed is left. At speed 11, a
    // level heading and a frame of 1/60 s, the body goes about 0.18 forward and 0.11 up.
    buildBridgeUp();
    Rigidbody* body = rb.get();
    if (!body) return;
    Vec3 f = transform().forward();
    // position() reads a move not yet taken by a physics step, so frames without a step still add up.
    body->movePosition(body->position() + Vec3(f.x, f.y + 0.6f, f.z) * speed * Time::deltaTime());
    // A winner who lands on no step still ends its run: once it stands still off the staircase it is
    // paid as on the nearest step.
    if (isJumpWin && speed <= 0 && !isStepWin) {
        // Holds seconds at a standstill, not a speed. A frame that fails the test above sets it
        // back to zero, so the half second must be unbroken. `finishWithoutStep` then sets
        // `isStepWin`, which closes this branch.
        lastWinRunSpeedCheck_ += Time::deltaTime();
        if (lastWinRunSpeedCheck_ > 0.5f) finishWithoutStep();
    } else {
        lastWinRunSpeedCheck_ = 0;
    }
}

// `buildBridgeUp` calls this on each frame of the win run with an empty stack, and `landOnWinStep`
// calls it too. The flag lets the puff, the sound and the slowdown start once per race;
// `resetPlayer` clears it.
void PlayerScript::jumpLast() {
    if (isJumpWin) return;
    isJumpWin = true;
    if (auto* fx = jump.get()) fx->play();
    if (auto* sm = soundManager::Instance.get()) {
        sm->eventAudioRun(0);
        sm->eventAudioAll(sm->audioJump);
    }
    if (auto* a = playerAnim.get()) a->setBool("InJump", true);
    if (auto* body = rb.get()) body->setUseGravity(true);
    if (!isReductionSpeed) startRoutine(reductionSpeed());
}

// Takes off 1 per pass and lets at least a frame go by between passes, so the length of the
// slowdown depends on the frame rate. `isReductionSpeed` stays up after the end and is lowered by
// `resetPlayer`, which keeps a second countdown from starting in the same race.
Routine PlayerScript::reductionSpeed() {
    isReductionSpeed = true;
    while (speed > 0) {
        co_await waitSeconds(0.001f);
        speed -= 1;
        co_await nextFrame();
    }
    if (auto* a = playerAnim.get()) a->setTrigger("idle");
}

void PlayerScript::landOnWinStep(Object& step, int number) {
    // Cleared first because both `winRunStep` and the step test in `onTriggerEnter` depend on it:
    // the climb stops, and touching a neighbouring step cannot pay a second time.
    endGameWin = false;
    isStepWin = true;
    jumpLast();
    // Lifts the target from the step's position by half its box height. A step at height 5 with a
    // box 0.4 high gives 5.2; without a box the target is the step's own position.
    float half = 0;
    if (auto* box = step.getComponent<BoxCollider>()) half = box->bounds().size().y * 0.5f;
    moveToCenter(step.transform().position() + Vec3(0, half, 0));
    winPluscoint(true, number);
}

void PlayerScript::finishWithoutStep() {
    auto* lv = loadLevel::Instance.get();
    Object* nearest = nullptr;
    float best = 1e30f;
    if (lv)
        for (Object* s : lv->winSteps()) {
            float d = glm::distance(s->transform().position(), transform().position());
            if (d < best) {
                best = d;
                nearest = s;
            }
        }
    // Set here as well as in `landOnWinStep`, since the branch without a step does not pass
    // through it and would otherwise be entered again by `winRunStep`.
    endGameWin = false;
    isStepWin = true;
    if (nearest) {
        // Sibling indices start at 0, so the child at index 4 counts as step 5.
        landOnWinStep(*nearest, 1 + nearest->transform().siblingIndex());
    } else {
        // With no step to move to, the racer is paid as on step 1, and the pose and panel that
        // `moveToCenter` shows after its tween come at once.
        winPluscoint(true, 1);
        setStatePlayerWin();
        if (auto* panels = hideShowPanel::Instance.get()) panels->eventHideShowPanel(2);
    }
}

// The step the run stands over, or has got nearest to: the one it would land on now.
Object* PlayerScript::winStepUnder() const {
    auto* lv = loadLevel::Instance.get();
    if (!lv) return nullptr;
    const Vec3 at = transform().position();
    Object* nearest = nullptr;
    float best = 1e30f;
    for (Object* s : lv->winSteps()) {
        const Vec3 d = s->transform().position() - at;
        const float flat = d.x * d.x + d.z * d.z;
        if (flat < best) {
            best = flat;
            nearest = s;
        }
    }
    return nearest;
}

// The level was raised at the line and the pay waits for the landing: a game closed on the way (the window,
// a signal) pays what the run has reached, so the win is never stored without its coins.
void PlayerScript::onApplicationQuit() {
    if (!isFinish || !isPlayerWin || isStepWin) return;
    isStepWin = true;
    Object* step = winStepUnder();
    winPluscoint(true, step ? 1 + step->transform().siblingIndex() : 1);
}

void PlayerScript::moveToCenter(Vec3 cubeWin) {
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioAll(sm->audioStepWin);
    Rigidbody* body = rb.get();
    scatterStack(true);
    if (auto* a = playerAnim.get()) a->setFloat("RunningSpeed", 0);
    Transform& t = body ? body->transform() : transform();
    if (body) body->setKinematic(true); // the tween places it; gravity must not pull it off the step
    // The win pose and the panel wait for the full second of this move. The body stays kinematic
    // afterwards until `resetPlayer` makes it dynamic again.
    tween::move(*this, t, cubeWin, 1.0f).onComplete([this] {
        setStatePlayerWin();
        if (auto* panels = hideShowPanel::Instance.get()) panels->eventHideShowPanel(2);
    });
}

void PlayerScript::setStatePlayerWin() {
    if (auto* a = playerAnim.get()) {
        a->setTrigger("Win");
        a->setFloat("Rank", 1);
        a->setBool("newGameWin", false);
    }
    if (Object* c = character.get())
        if (Transform* face = posRotatePlayerToCam.get())
            c->transform().setRotation(groundLookRotation(face->position() - c->transform().position()));
    // The camera holder becomes a child of the rig with its world pose kept, so turning the rig
    // swings the camera without a jump. `resetPlayer` undoes this: it detaches the holder, kills
    // the rig's tween and sets its rotation back.
    Transform* rig = rotateCameraWin.get();
    if (auto* gm = GameManager::Instance.get())
        if (Transform* holder = gm->cameraPlayer.get(); holder && rig) holder->setParent(rig, true);
    if (!rig) return;
    tween::rotateLocal(*this, *rig, Vec3(0, 90, 0), 3.0f).onComplete([this] {
        if (Transform* r = rotateCameraWin.get())
            tween::rotateLocal(*this, *r, Vec3(0, -90, 0), 8.0f).loopsYoyo().ease(Ease::InOutBack);
    });
}

void PlayerScript::moveposEndLose(Vec3 posEnd, Vec3 peopleWin) {
    Log::info("moveposEndLose");
    if (auto* sm = soundManager::Instance.get()) sm->eventAudioRun(0);
    setRank();
    Rigidbody* body = rb.get();
    if (body) body->setConstraints(RigidbodyConstraints::FreezeRotation);
    if (auto* cam = eventCamera::Instance.get()) cam->moveCamera();
    isPlayerWin = false;
    if (auto* a = playerAnim.get()) a->setBool("InJump", false);
    speed = 0;
    startGame = false;
    Transform& t = body ? body->transform() : transform();
    t.setRotation(groundLookRotation(posEnd - t.position()));
    if (body) {
        body->setVelocity(Vec3(0));
        body->setKinematic(true);
    }
    tween::move(*this, t, posEnd, 1.0f).ease(Ease::OutSine).onComplete([this, peopleWin] {
        if (auto* a = playerAnim.get()) {
            a->setTrigger("Win");
            a->setFloat("Rank", 2);
            a->setFloat("RunningSpeed", 0);
            a->setBool("HasPlanks", false);
        }
        if (plankCount() > 0) loser();
        Rigidbody* b = rb.get();
        Transform& tt = b ? b->transform() : transform();
        tween::rotateQuat(*this, tt, groundLookRotation(peopleWin - tt.position()), 2.0f);
    });
    {
        // The level and the pay of a finish behind the winner are stored in one commit.
        auto together = Preferences::batch();
        advanceLevelNumber();
        showResultProgress();
        winPluscoint(false, 0);
    }
    if (auto* panels = hideShowPanel::Instance.get()) panels->eventHideShowPanel(2);
    if (auto* bar = eventProcess::Instance.get()) bar->updateProcess1();
}

void PlayerScript::loser() { scatterStack(false); }

// The carried planks fly off forwards; on a win step they are freed entirely and thrown up as well.
void PlayerScript::scatterStack(bool fromWinStep) {
    if (Transform* stack = parentWoodPanel.get())
        throwStack(*stack, transform().forward(), fromWinStep ? std::optional<Vec3>(transform().up()) : std::nullopt);
}

void PlayerScript::winPluscoint(bool isWinStep, int step) {
    int cointWinStep = 10;
    if (auto* pg = playGame::Instance.get()) cointWinStep = pg->cointWinStep;
    const int planks = plankCount();
    int c;
    if (isWinStep && step == 15) c = planks + 15 * cointWinStep;
    else if (isWinStep) c = step * cointWinStep;
    else c = planks;
    // Step 7 at 10 coins a step pays 70; a loser with 12 planks gets 12. The amount goes to the
    // profile, to `cointWin` and to the ranking.
    infoPlayer::cointWin = c;
    infoPlayer::payCoins(infoPlayer::cointWin);
    cointWin = c;
    auto* lv = loadLevel::Instance.get();
    if (lv) lv->setCointRankPlayer(c);
    // `rankPlayer` counts from 0, so first place is logged as 1, and 0 is logged when there is no
    // `loadLevel`.
    Analytics::logEvent("race_finish", {{"place", lv ? lv->rankPlayer + 1 : 0}, {"coins", c}});
}

void PlayerScript::setRank() {
    // Both finishes call this before `winPluscoint`, so `cointWin` still holds its earlier value
    // here; the new amount follows through `setCointRankPlayer`.
    if (auto* lv = loadLevel::Instance.get()) lv->setInfoRank(idFlag, nameCharacter, cointWin, true);
}
