// A recording stand-in for the window toolkit, linked in place of the Qt
// layer. It keeps every call in order, holds each control's text, colours
// and focus, and fires the window timers on a virtual clock that only moves
// when a test advances it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace fake {

using toolkit::ControlId;

// One recorded toolkit call, rendered as text, e.g. setText(SecsBox, "00").
// Controls appear under the names given with nameControl, else as #id.
struct Call {
    std::string op;
    std::vector<std::string> args;
    std::string text() const;
};

// Forgets every control, call, handler and timer, and sets the clock to 0.
void reset();
// Gives a control the name used when calls are rendered.
void nameControl(ControlId control, const std::string& name);
// Gives a handler routine the name used when addHandler calls are rendered.
void nameHandler(toolkit::Handler handler, const std::string& name);

const std::vector<Call>& calls();
std::vector<std::string> callTexts();
void clearCalls();

// Moves the virtual clock on, firing every due tick in time order.
void advance(std::int64_t ms);
std::int64_t now();
bool timerRunning(ControlId window, int timerId);

// Types one character into a box as the real toolkit would: the KeyPress
// handlers run first, then an Enter without modifiers moves the focus along
// the tab order and any other character edits the text (8 erases).
void typeChar(ControlId box, int code, int modifiers = 0);
void typeText(ControlId box, const std::string& text);
// Delivers one Click to a control's handlers with the given parameters.
void click(ControlId control, const toolkit::Params& params = {});

std::string text(ControlId control);
toolkit::Colour backColour(ControlId control);
ControlId focus();
// File names given to playSoundFile, in order.
const std::vector<std::string>& sounds();

}  // namespace fake
