#pragma once
// Which shop page opens next. It survives scene loads, so the lobby can choose the page before the shop
// scene exists.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

class linkShop : public pw::Component {
public:
    static inline pw::Ref<linkShop> Instance;
    static inline int idShop = 0; // 0: the character page; any other value: the plank page

    void awake() override;
};
