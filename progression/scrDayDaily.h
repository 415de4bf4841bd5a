#pragma once
// The label holder of one day tile of the daily calendar.
// Talks to: no other component and no profile field.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

class scrDayDaily : public pw::Component {
public:
    pw::Ref<pw::UiText> txtPlusCoint; // the day's amount
};
