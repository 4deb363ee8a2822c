// The release route of a click: a left-button release over a window's free
// area or over a label raises Click when it completes a click that began
// there. It completes one only if
//  - the left button went down on the same control it is released over, and
//    no other left- or right-button event or wheel event came in between
//    (pointer moves do not matter; the second press of a double click comes
//    as a double-click event and so is no press);
//  - the release comes less than the double-click time after the press, in
//    seconds with fractions, by the events' own time stamps;
//  - the pointer moved at most 2 pixels horizontally and at most 2 vertically.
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

    // A left-button press on a window's free area or on a label.
    void leftPressed(ControlId on, const QMouseEvent& event);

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
    double m_doubleClickSeconds;
    std::optional<Press> m_press;
};

}  // namespace toolkit::qt
