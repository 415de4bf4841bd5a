#include "race/loadingGame.h"

#include "core/playGame.h"

using namespace pw;

namespace {
// A bar that is never filled would cover the game for good; a non-positive time fills it at once.
constexpr float kStepFill = 0.03f;

void showObject(const Ref<Object>& o, bool on) {
    if (Object* p = o.get()) p->setActive(on);
}

void setFill(const Ref<UiImage>& img, float fill) {
    if (auto* i = img.get()) i->fillAmount = fill;
}
} // namespace

void loadingGame::awake() {
    // The copy that came with a reloaded scene removes itself and never starts: the surviving one keeps the job.
    if (!object().dontDestroyOnLoad("loadingGame")) return;
    Instance = Ref<loadingGame>(this);
}

void loadingGame::start() { waitLoadingSecene("Lobly"); }

float loadingGame::stepFill() const { return timeLoading > 0 ? kStepFill / timeLoading : 1.0f; }

void loadingGame::waitLoadingSecene(const std::string& secene) {
    fillAmountBoderLoadingFirst = 0;
    finishLoadingFirst = false;
    showObject(isloadingFirst ? panelLoadingFirst : panelLoading, true);
    std::string scene;
    if (secene == "Lobly") scene = "SampleScene";
    else if (secene == "Shop") scene = "ShopScene";
    if (!scene.empty()) operation = engine().scenes().loadAsync(scene);
}

void loadingGame::loadingResetGame(bool isLoadingFromWin) {
    fillAmountBoderLoadingReset = 0;
    finishLoadingReset = false;
    showObject(panelLoading, true);
    isShowpanelProcess = isLoadingFromWin;
}

void loadingGame::fixedUpdate() {
    // The reset bar first, then the scene bar; each completes in the step it reaches full.
    if (!finishLoadingReset) {
        if (fillAmountBoderLoadingReset < 1) {
            fillAmountBoderLoadingReset += stepFill();
            setFill(imgLoading, fillAmountBoderLoadingReset);
        }
        if (fillAmountBoderLoadingReset >= 1) {
            finishLoadingReset = true;
            showObject(panelLoading, false);
            Log::info("SHOWAI1");
            setFill(imgLoading, 0);
            if (isShowpanelProcess)
                if (auto* pg = playGame::Instance.get()) showObject(pg->processPanel, true);
        }
    }
    if (!finishLoadingFirst) {
        if (fillAmountBoderLoadingFirst < 1) {
            fillAmountBoderLoadingFirst += stepFill();
            setFill(isloadingFirst ? imgLoadingFirst : imgLoading, fillAmountBoderLoadingFirst);
        }
        if (fillAmountBoderLoadingFirst >= 1) {
            finishLoadingFirst = true;
            if (!isloadingFirst) {
                showObject(panelLoading, false);
            } else {
                showObject(panelLoadingFirst, false);
                isloadingFirst = false;
                Log::info("SHOWAI");
                setFill(imgLoading, 0);
            }
        }
    }
}

bool loadingGame::loadingShown() const {
    auto shown = [](const Ref<UiImage>& img) {
        UiImage* i = img.get();
        return i && i->object().activeInHierarchy();
    };
    return shown(imgLoading) || shown(imgLoadingFirst);
}
