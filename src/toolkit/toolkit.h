// The window toolkit as the application sees it: plain functions over
// integer control identifiers, three event kinds and handler routines.
//
// Two implementations exist and are chosen at link time: the product one
// on Qt Widgets (src/toolkit/qt) and a recording fake with a virtual clock
// for the application's tests (tests/fake). No Qt type appears here.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace toolkit {

// Issued by createControl; 0 is never a valid control.
using ControlId = int;
constexpr ControlId kNoParent = 0;

// Passed as left and top of a top-level window: let the window system place it.
constexpr int kDefaultPosition = -2147483647 - 1;

enum class ControlKind {
    Window,    // top-level window: title bar, system menu, min/max/close, sizing border
    Label,     // static text: no border, top-left text, word wrap, takes its own clicks
    EntryBox,  // single-line entry: sunken border, no length limit, tab stop
};

enum class EventKind { Timer, KeyPress, Click };

// Packed colour: red + green * 256 + blue * 65536.
using Colour = std::uint32_t;
constexpr Colour rgb(unsigned red, unsigned green, unsigned blue) {
    return red + green * 256u + blue * 65536u;
}

// Timer: (timer identifier).
// KeyPress: (character code, modifier mask, key-release flag).
// Click: empty, or (0).
using Params = std::vector<int>;

// Modifier mask bits of a KeyPress.
constexpr int kShift = 1;
constexpr int kControl = 2;
constexpr int kAlt = 4;
constexpr int kWindowsKey = 8;

using Handler = void (*)(ControlId control, EventKind kind, const Params& params);

// Font styles of setControlFont.
constexpr int kNormal = 0;
constexpr int kBold = 1;

ControlId createControl(ControlKind kind, const std::string& caption, ControlId parent,
                        int left, int top, int width, int height, unsigned styleFlags);

void setControlFont(ControlId control, const std::string& face, int points, int style);

// Recorded now, used when the control next draws its text.
void setTextColour(ControlId control, Colour colour);

// Becomes the background at once: a window's whole client area, a label's or
// box's area behind its text.
void setBackColour(ControlId control, Colour colour);

// Text is single-byte (Latin-1): readText gives "?" for a character outside it.
void setText(ControlId control, const std::string& text);
std::string readText(ControlId control);

// Ignored for a disabled or hidden control. A request made before the window
// is shown takes effect when it is shown.
void setFocus(ControlId control);

// Handlers chain in registration order; a routine already registered for that
// kind on that control is not added twice.
void addHandler(ControlId control, EventKind kind, Handler handler);
void addHandler(std::initializer_list<ControlId> controls, EventKind kind, Handler handler);

// Repeating timers of a window, by identifier. The first tick comes one period
// after the call; starting a running identifier replaces it. Stopping one that
// is not running does nothing.
void startTimer(ControlId window, int timerId, int periodMs);
void stopTimer(ControlId window, int timerId);

// Starts playing a WAV file once and returns at once; a sound still playing is
// cut off. A file that cannot be found or played gives the default sound.
bool playSoundFile(const std::string& fileName);

// Shows the window in its normal state and runs the event loop until it is
// closed, then releases the toolkit's resources.
void runMainWindow(ControlId window);

}  // namespace toolkit
