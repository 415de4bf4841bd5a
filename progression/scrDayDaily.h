#pragma once
// The label holder of one day tile of the daily calendar.

#include "platform/core/engine.h"
#include "platform/ui/widgets.h"

class scrDayDaily : public pw::Component {
  public:
    pw::Ref<pw::UiText> txtPlusCoint; // the day's amount
};
