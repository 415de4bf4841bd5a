#pragma once
// Starts the outside services when the application starts: the ads and the analytics client.

#include "platform/core/engine.h"

class init : public pw::Component {
public:
    void start() override;
};
