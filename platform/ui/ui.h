#pragma once
// The retained UI in one include: canvases, rect transforms, elements and the UI subsystem.

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_build.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
