// The Qt side of the toolkit layer, for its own tests: the real widgets
// behind control identifiers.
#pragma once

#include "toolkit/toolkit.h"

class QWidget;

namespace toolkit::qt {

// The widget of a control; nullptr for an unknown identifier.
QWidget* widgetOf(ControlId control);

// Stops all timers, destroys every control, forgets every handler and shuts
// sound down; the application object goes too if the toolkit made it. This is
// what runMainWindow does once its event loop has ended.
void releaseResources();

}  // namespace toolkit::qt
