/*
 * Stands in for the toolkit by keeping controls, timers, focus and sounds in one shared State and
 * logging the toolkit operations as text. The toolkit functions at the end change that state and
 * append a Call, while the fake functions let a test look at it without adding to the log. Input
 * made by typeChar, click or advance goes through dispatch to the registered handlers, whose own
 * toolkit calls are logged in turn. Control names are filled in only when a Call is rendered.
 */
#include "fake_toolkit.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace fake {

using namespace toolkit;

namespace {

struct Control {
    ControlKind kind;
    std::string text;
    Colour back = 0;
    // Kept in order of registration, which is the order dispatch runs them in.
    std::vector<std::pair<EventKind, Handler>> handlers;
};

struct Timer {
    // An absolute time on the virtual clock, in milliseconds, not a remaining delay.
    std::int64_t due;
    int period;
};

struct State {
    std::map<ControlId, Control> controls;
    std::map<ControlId, std::string> names;
    std::map<Handler, std::string> handlerNames;
    std::vector<Call> calls;
    std::map<std::pair<ControlId, int>, Timer> timers;
    std::vector<ControlId> tabOrder;
    std::vector<std::string> sounds;
    ControlId focus = 0;
    std::int64_t now = 0;
    // Ids count up from 1, so the initial focus of 0 matches no created control.
    ControlId nextId = 1;
};

State& state() {
    static State s;
    return s;
}

// The name is looked up when addHandler is recorded, so unlike a control's name it must be given
// before that call.
std::string handlerName(Handler h) {
    const auto it = state().handlerNames.find(h);
    return it != state().handlerNames.end() ? it->second : "handler";
}

std::string controlName(ControlId id) {
    const auto it = state().names.find(id);
    if (it != state().names.end()) return it->second;
    std::string unnamed = "#";
    unnamed += std::to_string(id);
    return unnamed;
}

// Controls are rendered lazily so names given after the call still apply.
constexpr char kControlTag = '\x01';
// Marks a control number inside an argument so that Call::text can tell it from ordinary digits:
// control 12 becomes the tag character followed by 12.
std::string ctl(ControlId id) {
    std::string tagged(1, kControlTag);
    tagged += std::to_string(id);
    return tagged;
}
std::string quoted(const std::string& s) { return "\"" + s + "\""; }
std::string hex(Colour c) {
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << c;
    return out.str();
}
std::string kindName(EventKind k) {
    switch (k) {
        case EventKind::Timer: return "Timer";
        case EventKind::KeyPress: return "KeyPress";
        case EventKind::Click: return "Click";
    }
    return "?";
}

void record(std::string op, std::vector<std::string> args) {
    state().calls.push_back({std::move(op), std::move(args)});
}

// Runs the control's handlers for this kind of event. An id that was never created makes at()
// throw. A handler added during the run is first called on the next event.
void dispatch(ControlId id, EventKind kind, const Params& params) {
    // Copy: a handler may register others while running.
    const auto handlers = state().controls.at(id).handlers;
    for (const auto& [k, h] : handlers) {
        if (k == kind) h(id, kind, params);
    }
}

}  // namespace

// Joins the operation and its arguments. With control 9 named SecsBox, the arguments tag-9 and
// "00" of a setText render as setText(SecsBox, "00"). An argument may hold several tags, as the
// bracketed list of addHandler does.
std::string Call::text() const {
    std::string out = op + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        // Replace every tagged control number by the control's name.
        const std::string& a = args[i];
        for (std::size_t j = 0; j < a.size(); ++j) {
            if (a[j] != kControlTag) {
                out += a[j];
                continue;
            }
            std::size_t end = j + 1;
            while (end < a.size() && a[end] >= '0' && a[end] <= '9') ++end;
            out += controlName(std::stoi(a.substr(j + 1, end - j - 1)));
            // Steps back to the last digit, because the loop's own increment then moves on to the
            // character after the number.
            j = end - 1;
        }
    }
    return out + ")";
}

// Names are forgotten too and ids start again at 1, so controls have to be created and named anew
// afterwards.
void reset() { state() = State{}; }
void nameControl(ControlId control, const std::string& name) { state().names[control] = name; }
void nameHandler(toolkit::Handler handler, const std::string& name) {
    state().handlerNames[handler] = name;
}
const std::vector<Call>& calls() { return state().calls; }
std::vector<std::string> callTexts() {
    std::vector<std::string> out;
    for (const Call& c : state().calls) out.push_back(c.text());
    return out;
}
void clearCalls() { state().calls.clear(); }
std::int64_t now() { return state().now; }

bool timerRunning(ControlId window, int timerId) {
    return state().timers.count({window, timerId}) != 0;
}

// Repeatedly picks the earliest timer due by the end time and fires it. A 1000 ms timer started at
// 0 and advanced by 3500 ticks at 1000, 2000 and 3000, leaving the clock at 3500 and the next tick
// at 4000. Periods must be positive, or the due time would never pass the end.
void advance(std::int64_t ms) {
    const std::int64_t end = state().now + ms;
    for (;;) {
        auto next = state().timers.end();
        for (auto it = state().timers.begin(); it != state().timers.end(); ++it) {
            // The strict comparison lets the first timer in map order win a tie, which keeps runs
            // repeatable.
            if (it->second.due <= end && (next == state().timers.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (next == state().timers.end()) break;
        // The key is copied because a handler may stop this timer, which would leave the iterator
        // dangling.
        const auto [window, id] = next->first;
        state().now = next->second.due;
        // The next tick is set before the handler runs, so a handler that stops or restarts the
        // timer has the last word. The clock already stands at the tick, so a restart counts from
        // there.
        next->second.due += next->second.period;
        dispatch(window, EventKind::Timer, {id});
    }
    state().now = end;
}

void typeChar(ControlId box, int code, int modifiers) {
    // Handlers see the text as it was before this key, and the edit below applies to whatever text
    // they leave.
    dispatch(box, EventKind::KeyPress, {code, modifiers, 0});
    if (code == 13 && modifiers == 0) {
        auto& order = state().tabOrder;
        auto it = std::find(order.begin(), order.end(), state().focus);
        // Moves on from the focus the handlers left, which need not be box. The last entry box
        // wraps to the first, and so does a focus outside the tab order. No setFocus call is
        // logged for this.
        state().focus = (it == order.end() || it + 1 == order.end()) ? order.front() : *(it + 1);
        return;
    }
    std::string& t = state().controls.at(box).text;
    if (code == 8) {
        if (!t.empty()) t.pop_back();
    } else {
        t += static_cast<char>(code);
    }
}

void typeText(ControlId box, const std::string& text) {
    // Unsigned characters keep bytes above 127 from reaching the handlers as negative codes.
    for (unsigned char c : text) typeChar(box, c);
}

void click(ControlId control, const Params& params) { dispatch(control, EventKind::Click, params); }

std::string text(ControlId control) { return state().controls.at(control).text; }
Colour backColour(ControlId control) { return state().controls.at(control).back; }
ControlId focus() { return state().focus; }
const std::vector<std::string>& sounds() { return state().sounds; }

}  // namespace fake

// The toolkit operations, recorded.
namespace toolkit {

using fake::ctl;
using fake::hex;
using fake::quoted;
using fake::record;
using fake::state;

ControlId createControl(ControlKind kind, const std::string& caption, ControlId parent, int left,
                        int top, int width, int height, unsigned styleFlags) {
    // The order must match the values of ControlKind, which index this array.
    const char* kinds[] = {"Window", "Label", "EntryBox"};
    auto pos = [](int v) { return v == kDefaultPosition ? std::string("default") : std::to_string(v); };
    const ControlId id = state().nextId++;
    state().controls[id] = {kind, caption, 0, {}};
    // Only entry boxes join the tab order, in the order they are created.
    if (kind == ControlKind::EntryBox) state().tabOrder.push_back(id);
    record("createControl", {kinds[static_cast<int>(kind)], quoted(caption),
                             parent == kNoParent ? "none" : ctl(parent), pos(left), pos(top),
                             std::to_string(width), std::to_string(height), std::to_string(styleFlags)});
    return id;
}

void setControlFont(ControlId control, const std::string& face, int points, int style) {
    record("setControlFont", {ctl(control), quoted(face), std::to_string(points),
                              style == kBold ? "bold" : "normal"});
}

void setTextColour(ControlId control, Colour colour) {
    record("setTextColour", {ctl(control), hex(colour)});
}

void setBackColour(ControlId control, Colour colour) {
    state().controls.at(control).back = colour;
    record("setBackColour", {ctl(control), hex(colour)});
}

void setText(ControlId control, const std::string& text) {
    state().controls.at(control).text = text;
    record("setText", {ctl(control), quoted(text)});
}

// Logged as a call of the program, whereas fake::text reads the same value without a trace.
std::string readText(ControlId control) {
    record("readText", {ctl(control)});
    return state().controls.at(control).text;
}

void setFocus(ControlId control) {
    state().focus = control;
    record("setFocus", {ctl(control)});
}

void addHandler(ControlId control, EventKind kind, Handler handler) {
    addHandler({control}, kind, handler);
}

// Logs one call for the whole list, with brackets unless it holds exactly one control. A handler
// already registered for the same event is not added twice, though the call is still logged.
void addHandler(std::initializer_list<ControlId> controls, EventKind kind, Handler handler) {
    std::string list;
    for (ControlId c : controls) {
        list += (list.empty() ? "" : ", ") + ctl(c);
        auto& handlers = state().controls.at(c).handlers;
        const std::pair<EventKind, Handler> entry{kind, handler};
        if (std::find(handlers.begin(), handlers.end(), entry) == handlers.end()) {
            handlers.push_back(entry);
        }
    }
    if (controls.size() != 1) list = "[" + list + "]";
    record("addHandler", {list, fake::kindName(kind), fake::handlerName(handler)});
}

void startTimer(ControlId window, int timerId, int periodMs) {
    // Starting a timer that is already running replaces it, so its wait begins again from now.
    state().timers[{window, timerId}] = {state().now + periodMs, periodMs};
    record("startTimer", {ctl(window), std::to_string(timerId), std::to_string(periodMs)});
}

void stopTimer(ControlId window, int timerId) {
    state().timers.erase({window, timerId});
    record("stopTimer", {ctl(window), std::to_string(timerId)});
}

bool playSoundFile(const std::string& fileName) {
    state().sounds.push_back(fileName);
    record("playSoundFile", {quoted(fileName)});
    return true;
}

// Returns at once instead of running an event loop, so the test can go on to send events itself.
void runMainWindow(ControlId window) { record("runMainWindow", {ctl(window)}); }

}  // namespace toolkit
