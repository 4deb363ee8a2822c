#include "toolkit/qt/clicks.h"

#include <QMouseEvent>
#include <cstdlib>
#include <utility>

namespace toolkit::qt {

namespace {
constexpr int kMaxMovePixels = 2;
}

ClickTracker::ClickTracker(double doubleClickSeconds) : m_doubleClickSeconds(doubleClickSeconds) {}

void ClickTracker::leftPressed(ControlId on, const QMouseEvent& event) {
    m_press = Press{on, event.timestamp(), event.globalPosition().toPoint()};
    m_lastPress = m_press;
}

void ClickTracker::leftPressedInBox(ControlId on, const QMouseEvent& event) {
    m_lastPress = Press{on, event.timestamp(), event.globalPosition().toPoint()};
}

bool ClickTracker::isSecondPress(ControlId on, const QMouseEvent& event) {
    const std::optional<Press> before = std::exchange(m_lastPress, std::nullopt);
    return before && before->on == on && withinDoubleClickTime(before->timestamp, event.timestamp());
}

bool ClickTracker::withinDoubleClickTime(quint64 from, quint64 to) const {
    // The window system's clock is 32 bits of milliseconds; the difference
    // taken in 32 bits stays right when it wraps in between.
    const quint32 elapsedMs = quint32(to) - quint32(from);
    return elapsedMs / 1000.0 < m_doubleClickSeconds;
}

bool ClickTracker::leftReleased(ControlId over, const QMouseEvent& event) {
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    if (!press || press->on != over) return false;

    if (!withinDoubleClickTime(press->timestamp, event.timestamp())) return false;

    const QPoint moved = event.globalPosition().toPoint() - press->globalPos;
    return std::abs(moved.x()) <= kMaxMovePixels && std::abs(moved.y()) <= kMaxMovePixels;
}

bool ClickTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        // A left release is judged by the window or label it reaches. A left
        // press is forgotten here and noted again by the window or label that
        // takes it, so a press anywhere else leaves nothing behind.
        const bool leftRelease =
            event->type() == QEvent::MouseButtonRelease && button == Qt::LeftButton;
        if (!leftRelease && (button == Qt::LeftButton || button == Qt::RightButton)) m_press.reset();
        break;
    }
    case QEvent::Wheel:
        m_press.reset();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace toolkit::qt
