#pragma once
// A holder of one racer's name, flag and coins; nothing reads it yet.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"

#include <string>

class infoCharacter : public pw::Component {
public:
    static inline pw::Ref<infoCharacter> Instance;

    std::string nameCharacter;
    int idFlag = 0;
    int cointWin = 0;

    void start() override;
};
