// The release route of a click: a left-button release over a window's free
// area or over a label raises Click when it completes a click that began
// there. It completes one only if
//  - the left button went down on the same control it is released over, and
//    no other left- or right-button event or wheel event came in between
//    (pointer moves do not matter; the second press of a double click, as
//    judged below, is no press);
//  - the release comes less than the double-click time after the press, in
//    seconds with fractions, by the events' own time stamps;
//  - the pointer moved at most 2 pixels horizontally and at most 2 vertically.
//
// Double clicks are judged per control, as on a window system with a window
// per control. Qt reports a double click per top-level window, so its
// double-click event can follow a press on another control of the window; it
// is the second press of a double click only when the press before it was on
// the same control, less than the double-click time earlier. Otherwise the
// control takes it as a plain press.
#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

#include "toolkit/toolkit.h"

class QMouseEvent;

namespace toolkit::qt {

class ClickTracker : public QObject {
public:
    explicit ClickTracker(double doubleClickSeconds);

    // A left-button press on a window's free area or on a label: a click may
    // begin. It is also the press a following double click is judged against.
    void leftPressed(ControlId on, const QMouseEvent& event);

    // A left-button press in an entry box: no click begins, but a double
    // click on another control after it is none.
    void leftPressedInBox(ControlId on, const QMouseEvent& event);

    // Qt's left-button double-click event on a control. True when it is the
    // second press of a double click; then it is not a press, and the caller
    // gives it the control's double-click meaning. False when the caller is to
    // take it as a press (and call leftPressed or leftPressedInBox).
    bool isSecondPress(ControlId on, const QMouseEvent& event);

    // A left-button release by a window or label; `over` is the control under
    // the pointer. True when it completes a click on `over`.
    bool leftReleased(ControlId over, const QMouseEvent& event);

protected:
    // Watches every widget's mouse events: any other button event or wheel
    // event forgets the press. Installed on the application.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        ControlId on;
        quint64 timestamp;
        QPoint globalPos;
    };
    bool withinDoubleClickTime(quint64 from, quint64 to) const;

    double m_doubleClickSeconds;
    std::optional<Press> m_press;      // the press a release may complete
    std::optional<Press> m_lastPress;  // the press a double click is judged against
};

}  // namespace toolkit::qt
