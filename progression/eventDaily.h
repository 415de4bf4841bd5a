#pragma once
// The seven-day calendar of the lobby: one reward per calendar day, coins on days 1 to 6 (twice as many
// through a rewarded video), a character on day 7. A missed day, or the day after day 7, starts the cycle
// again at day 1. Dates are local dates from the engine clock.
// Talks to: allProductShop; the profile: infoPlayer::arlCharacter, indexImg7; payCoins(); stored keys
//   "Character<n>", "countDayDaily", "daySave", "indexImg7", "isFinishWaitTimeDaily", "monthSave",
//   "timeDailySave", "yearSave".

#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

#include <string>
#include <vector>

class eventDaily : public pw::Component {
public:
    pw::Ref<pw::Transform> parentDay; // child k: the tile of day k + 1
    pw::Ref<pw::Object> light;        // the glow on the tile that can be claimed now
    int countDay = 7;
    int isFinishWaitTimeDaily = 0;
    int countDayDaily = 0;
    pw::Ref<pw::Object> btnClaimX2;
    pw::Ref<pw::Object> allBtnGive;
    pw::Ref<pw::Object> txtComeBack; // stands where the claim buttons were once today is claimed
    pw::ImagePtr bgDayNormal, bgDaySelect, bgDay7Normal, bgDay7Select;
    pw::Ref<pw::Object> panelDaily;
    std::vector<int> rewardCointDaily; // coins of day d at d - 1
    pw::Ref<pw::UiImage> imgIconDay7;
    pw::ImagePtr sprNomalImageIconDay7;
    pw::Ref<pw::Transform> posStartHightLightCoint;

    void onEnable() override;
    void openPanelDaily();
    void eventGif(bool isX2);
    void finishClaimX2(bool completed, const std::string& advertiser);

    void limitTime();
    void checkFinishTimeDaily();
    void resetDaily();
    void updateDaily();
    void giveGif();

    // "yyyy:MM:dd", the form the claim date is stored and compared in.
    [[nodiscard]] static std::string dateText(const pw::DateTime& t);
    // The coins of a coin day d (1-based); 0 past the table.
    [[nodiscard]] int rewardOfDay(int day) const;
    // What day 7 pays when every character is owned already: twice day 6.
    [[nodiscard]] int rewardAllOwned() const { return 2 * rewardOfDay(countDay - 1); }

private:
    // The stored date of the last claim.
    [[nodiscard]] static pw::DateTime claimDate();
    void payCoins(int amount);
    void showClaims();
    [[nodiscard]] pw::UiImage* tileImage(int k) const;
};
