// A window laid out like the program's, built through the toolkit, and a
// recorder of the events its handlers see.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "toolkit/qt/qt_access.h"
#include "toolkit/toolkit.h"

struct Recorded {
    toolkit::ControlId control;
    toolkit::EventKind kind;
    toolkit::Params params;
    std::string textAtCall;  // the control's text when the handler ran
};

inline std::vector<Recorded> g_recorded;

inline void recordEvent(toolkit::ControlId control, toolkit::EventKind kind,
                        const toolkit::Params& params) {
    g_recorded.push_back({control, kind, params, toolkit::readText(control)});
}

struct TestWindow {
    toolkit::ControlId window = 0;
    toolkit::ControlId cancel = 0;  // a label that has a Click handler
    toolkit::ControlId caption = 0; // a label with none
    toolkit::ControlId box1 = 0;
    toolkit::ControlId box2 = 0;
    toolkit::ControlId box3 = 0;

    // A point of the client area covered by no control.
    static QPoint freePoint() { return {150, 260}; }

    void build() {
        using namespace toolkit;
        window = createControl(ControlKind::Window, "Test window", kNoParent, kDefaultPosition,
                               kDefaultPosition, 195, 290, 0);
        cancel = createControl(ControlKind::Label, "Click To Cancel", window, 45, 10, 150, 15, 0);
        caption = createControl(ControlKind::Label, "", window, 65, 150, 68, 20, 0);
        box1 = createControl(ControlKind::EntryBox, "00", window, 75, 40, 40, 25, 0);
        box2 = createControl(ControlKind::EntryBox, "00", window, 75, 75, 40, 25, 0);
        box3 = createControl(ControlKind::EntryBox, "00", window, 75, 110, 40, 25, 0);
    }

    // Shows the window as runMainWindow does, without running its loop.
    void show() const {
        QWidget* w = widget(window);
        w->showNormal();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    static QWidget* widget(toolkit::ControlId control) { return toolkit::qt::widgetOf(control); }
    QWindow* handle() const { return widget(window)->windowHandle(); }

    // The centre of a control, in the window's client coordinates.
    QPoint centreOf(toolkit::ControlId control) const {
        QWidget* w = widget(control);
        return w->mapTo(widget(window), w->rect().center());
    }

    toolkit::ControlId focused() const {
        for (toolkit::ControlId id : {box1, box2, box3}) {
            if (QApplication::focusWidget() == widget(id)) return id;
        }
        return 0;
    }
};
