// The widgets behind the three control kinds.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <vector>

#include "toolkit/toolkit.h"

namespace toolkit::qt {

// A top-level window. Its requested size is its overall size, frame and title
// bar included: once the window system has put the frame around it, the client
// area is shrunk by the frame's size, once. With no frame (no window manager)
// the client area keeps the whole size.
class WindowWidget : public QWidget {
public:
    WindowWidget(ControlId id, QSize overallSize);

    // Tab-stop controls in creation order, and the one that last received the focus.
    std::vector<ControlId> tabOrder;
    ControlId lastFocused = 0;

    // Called when the window has been closed.
    std::function<void()> onClosed;

protected:
    bool event(QEvent* event) override;
    // Tab is a character, not a focus move: the focus moves only by clicks,
    // setFocus and the Enter rule. Qt asks the window for the focus chain's
    // next step on a Tab in any of its controls; refused, the Tab goes on to
    // the control's keyPressEvent as a key.
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void fitOverallSize();

    ControlId m_id;
    QSize m_overallSize;
    bool m_fitted = false;
};

// A static text: no border, plain text from the top-left corner, wrapped at
// word boundaries, never focused. It takes every click on it, so its window
// never sees one, and raises Click twice for one click:
//  - first its own click notification, with (0): the left button pressed on
//    the label and released over it, the press not being the second of a
//    double click; no time or distance limit;
//  - then the release route, with (), under the conditions in clicks.h.
// The second press of a double click (clicks.h) raises nothing of its own.
class LabelWidget : public QLabel {
public:
    LabelWidget(ControlId id, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ControlId m_id;
    bool m_leftPressed = false;
};

// A single-line entry box with a sunken frame, no length limit and a tab stop.
// Every character it receives from the keyboard raises KeyPress (code,
// modifier mask, 0) before the box gets it; then an Enter with no modifier is
// kept from the box and moves the focus on instead (moveFocusOnEnter). Tab and
// Shift+Tab are characters like any other: the box takes a tab into its text
// and the focus stays.
class EntryBoxWidget : public QLineEdit {
public:
    EntryBoxWidget(ControlId id, ControlId window, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ControlId m_id;
    ControlId m_window;
};

}  // namespace toolkit::qt
