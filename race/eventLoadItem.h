#pragma once
// Spreads the level's pickups over its pickup anchors when the level is created: every anchor gets one,
// the first `countItemBoxing` anchors drawn get boxing gloves and the others speed pickups.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

#include <string>
#include <vector>

class eventLoadItem : public pw::Component {
public:
    std::string prbItemSpeed;                  // template of the speed pickup
    std::string prbItemBoxing;                 // template of the boxing glove
    pw::Ref<pw::Object> itemSpeed, itemBoxing; // not read
    pw::Ref<pw::Transform> Item;               // the anchors: each child is one
    int countItemSpeed = 0;                    // not read
    int countItemBoxing = 0;                   // how many of the placed pickups are gloves
    std::vector<int> listSavePosItem;          // anchor indices used in this level
    int countItem = 0;                         // pickups placed so far
    int countRdItem = 0;                       // anchor index drawn last
    pw::Ref<pw::Transform> parentItem;         // anchor chosen last

    void start() override;
    void loadItem();
};
