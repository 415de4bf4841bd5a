#pragma once
// The lobby's upgrade panel: the level and price of the speed upgrade (a longer speed boost) and of the
// plank upgrade (planks given at the start of every race). A buy button is usable only while the balance
// covers its price; the purchases themselves are playGame's buttons. Each table's last row is its upgrade's
// last purchase: from there the price reads "MAX" and the button stays unusable.
// Talks to: the profile: infoPlayer::cointPlayer, levelBonusPanel, levelBonusTimeSpeed, kMaxBonusPanel.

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

    // The row for a level: a level past the end of a table (a profile from before the tables ended) reads
    // the last row. A table with no rows prices nothing: the default row.
    template <class Row> [[nodiscard]] static Row rowFor(const std::vector<Row>& table, int level) {
        if (table.empty()) return Row{};
        const int last = static_cast<int>(table.size()) - 1;
        return table[static_cast<std::size_t>(level < 0 ? 0 : (level < last ? level : last))];
    }
    [[nodiscard]] priceBonusTimeSpeed timeRow(int level) const { return rowFor(bonusTime, level); }
    [[nodiscard]] priceBonusPanel panelRow(int level) const { return rowFor(bonusPanel, level); }

    // The level the last row's purchase reaches; the plank upgrade never gives more planks than a stack
    // holds.
    [[nodiscard]] int lastTimeLevel() const { return static_cast<int>(bonusTime.size()); }
    [[nodiscard]] int lastPanelLevel() const;
    [[nodiscard]] bool timeAtMax() const;
    [[nodiscard]] bool panelAtMax() const;
};
