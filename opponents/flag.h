#pragma once
// The country flag an opponent flies. Every opponent template carries one on a flag object whose renderer
// shows the flag texture; the newest one to wake holds the singleton, which is the flag of the opponent
// whose slot the lobby has just revealed.

#include "platform/core/engine.h"

class flag : public pw::Component {
public:
    static inline pw::Ref<flag> Instance;

    void awake() override;
    // Draws a flag for the opponent `ai`, paints it on this flag's renderer and keeps its index in the
    // opponent's enabled kind.
    void setFlag(pw::Object& ai);
};
