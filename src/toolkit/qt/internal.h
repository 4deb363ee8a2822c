// What the widgets of the Qt toolkit layer ask of its core.
#pragma once

#include "toolkit/toolkit.h"

class QMouseEvent;
class QWidget;

namespace toolkit::qt {

class ClickTracker;

// Calls the handlers of that kind on the control, in registration order.
void raiseEvent(ControlId control, EventKind kind, const Params& params);

// The control under a global position in a window: a child control, the
// window itself over its free area, 0 outside it.
ControlId controlUnder(QWidget* window, const QMouseEvent& event);

// The Enter rule: moves the focus to the next control after the window's
// last-focused one in its tab order that exists, is enabled and is visible,
// wrapping around.
void moveFocusOnEnter(ControlId window);

ClickTracker& clickTracker();

}  // namespace toolkit::qt
