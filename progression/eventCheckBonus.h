#pragma once
// The lobby's upgrade panel: the level and price of the speed upgrade (a longer speed boost) and of the
// plank upgrade (planks given at the start of every race). A buy button is usable only while the balance
// covers its price; the purchases themselves are playGame's buttons.
// Talks to: the profile: infoPlayer::cointPlayer, levelBonusPanel, levelBonusTimeSpeed.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"
#include "values/tuning.h"

#include <vector>

class eventCheckBonus : public pw::Component {
public:
    static inline pw::Ref<eventCheckBonus> Intance;

    pw::Ref<pw::UiText> txtLevelBonusTime, txtCointBonusTime, txtLevelBonusPanel, txtCointBonusPanel;
    pw::Ref<pw::UiButton> btnBonusTime, btnBonusPanel;
    std::vector<priceBonusTimeSpeed> bonusTime;
    std::vector<priceBonusPanel> bonusPanel;

    void start() override;
    void onEnable() override;
    void updateBonus();

    // The row for a level: levels run on past the end of a table, every further level uses the last row.
    // A table with no rows prices nothing: the default row.
    template <class Row> [[nodiscard]] static Row rowFor(const std::vector<Row>& table, int level) {
        if (table.empty()) return Row{};
        const int last = static_cast<int>(table.size()) - 1;
        return table[static_cast<std::size_t>(level < 0 ? 0 : (level < last ? level : last))];
    }
    [[nodiscard]] priceBonusTimeSpeed timeRow(int level) const { return rowFor(bonusTime, level); }
    [[nodiscard]] priceBonusPanel panelRow(int level) const { return rowFor(bonusPanel, level); }
};
