#pragma once
// The loading screen: the one component that changes scenes. It lives in the first scene, survives every
// scene change, and covers the screen with a timed bar while a scene loads; the same bar (the reset bar)
// covers the rebuild of a level after each race.
//
// Both bars are timed, not measured: they fill by a fixed amount per physics step (0.03 / timeLoading),
// whatever the progress of the load, and hide their panel when full.
// Talks to: playGame.

#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/widgets.h"
#include "values/tuning.h"

#include <memory>
#include <string>

class loadingGame : public pw::Component {
public:
    static inline pw::Ref<loadingGame> Instance;

    std::shared_ptr<const pw::SceneManager::LoadOp> operation;
    pw::Ref<pw::Object> panelLoading;      // the reset bar and every scene load after the first
    pw::Ref<pw::Object> panelLoadingFirst; // the first scene load after start-up
    pw::Ref<pw::UiImage> imgLoading;
    pw::Ref<pw::UiImage> imgLoadingFirst;
    bool isloadingFirst = true;
    float timeLoading = content::tuning().timeLoading;
    float fillAmountBoderLoadingReset = 0;
    float fillAmountBoderLoadingFirst = 0;
    bool finishLoadingFirst = false;
    bool finishLoadingReset = true;
    bool isShowpanelProcess = false;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    // "Lobly" loads the play scene, "Shop" the shop scene; any other name runs the bar and loads nothing.
    void waitLoadingSecene(const std::string& secene);
    void eventLoadingSecene(const std::string& nameScene) { waitLoadingSecene(nameScene); }
    // Covers a level rebuild; from the result panel (true) the plank-skin progress panel follows the bar.
    void loadingResetGame(bool isLoadingFromWin);

    // True while either bar covers the screen (an opponent's reveal stays silent then).
    [[nodiscard]] bool loadingShown() const;

private:
    [[nodiscard]] float stepFill() const;
};
