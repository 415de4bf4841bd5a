/*
 * Keeps one entry of panelGame active by index and reads the shown panel back from the objects'
 * own active flags, so no separate index can go stale.
 */
#include "race/hideShowPanel.h"

#include "platform/services/ads.h"

using namespace pw;

void hideShowPanel::awake() { Instance = Ref<hideShowPanel>(this); }

void hideShowPanel::start() {
    Instance = Ref<hideShowPanel>(this);
    Ads::showBanner(Ads::BannerPosition::Bottom);
}

void hideShowPanel::eventHideShowPanel(int idPanel) {
    // An id outside the list hides every panel, and shownPanel then returns -1.
    for (std::size_t i = 0; i < panelGame.size(); ++i)
        if (Object* p = panelGame[i].get()) p->setActive(static_cast<int>(i) == idPanel);
}

void hideShowPanel::showProcess(bool isShow) {
    if (Object* bar = process.get()) bar->setActive(isShow);
}

int hideShowPanel::shownPanel() const {
    for (std::size_t i = 0; i < panelGame.size(); ++i)
        if (Object* p = panelGame[i].get(); p && p->activeSelf()) return static_cast<int>(i);
    return -1;
}
