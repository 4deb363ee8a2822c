// Clicks: a label's two routes, and the conditions under which a release on a
// window's free area or on a label raises Click.
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "test_window.h"

using namespace toolkit;

namespace {

// Keeps the Click entries of g_recorded in the order they arrived, as pairs of control and
// parameters, so that one comparison checks number, order, target and parameters together.
std::vector<std::pair<ControlId, Params>> clicks() {
    std::vector<std::pair<ControlId, Params>> result;
    for (const Recorded& r : g_recorded) {
        if (r.kind == EventKind::Click) result.push_back({r.control, r.params});
    }
    return result;
}

using Clicks = std::vector<std::pair<ControlId, Params>>;

// A button event straight to a widget, stamped with the test's mouse clock
// (QTest's own releases move that clock on by half a second).
void sendButton(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint pos,
                Qt::MouseButtons held) {
    // The button argument is the one that changed, and held is the state after the event: a press
    // has to include its own button in held, a release must leave it out.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    // An event built by hand has timestamp 0, which would place it before the presses QTest has
    // already stamped.
    event.setTimestamp(QTest::lastMouseTimestamp);
    QApplication::sendEvent(widget, &event);
}

// A left click whose press comes `ms` after the release before it, which
// QTest would otherwise keep a double-click time apart.
void clickSoonAfter(QWindow* window, QPoint at, int ms) {
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    QTest::mousePress(window, Qt::LeftButton, {}, at, ms);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

}  // namespace

class ClicksTest : public QObject {
    Q_OBJECT

    TestWindow w;

private slots:
    void init() {
        // The record is a global that outlives a test function, so without this the clicks of one
        // row would be compared in the next.
        g_recorded.clear();
        w.build();
        addHandler({w.cancel, w.window}, EventKind::Click, recordEvent);
        addHandler(w.caption, EventKind::Click, recordEvent);
        // Boxes are expected to raise no Click. Registering a handler on this one makes that a
        // real check, since the silence can't come from a missing handler.
        addHandler(w.box1, EventKind::Click, recordEvent);
        w.show();
    }

    void cleanup() { qt::releaseResources(); }

    void labelClickComesTwiceFirstWithZero() {
        // The event goes to the window's handle, not to the label, so Qt itself finds the widget
        // under the point as it does for real input.
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.centreOf(w.cancel));
        QCOMPARE(clicks(), Clicks({{w.cancel, {0}}, {w.cancel, {}}}));
    }

    void labelsTakeTheirOwnClicks() {
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.centreOf(w.caption));
        // The window has a Click handler too, so a click passed on from the label to its parent
        // would show up here as an extra entry.
        QCOMPARE(clicks(), Clicks({{w.caption, {0}}, {w.caption, {}}}));  // none for the window
    }

    void freeAreaClick_data() {
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<int>("heldMs");
        QTest::addColumn<bool>("clicks");

        // Read from the application so that the boundary rows follow the platform's setting. With
        // 400 ms, 399 still clicks, while 400 and 1200 do not.
        const int interval = QApplication::doubleClickInterval();
        QTest::newRow("still") << QPoint(0, 0) << 1 << true;
        // Two pixels on both axes at once still count, while the rows below show that three on a
        // single axis are too many.
        QTest::newRow("2 px right and down") << QPoint(2, 2) << 1 << true;
        QTest::newRow("2 px left and up") << QPoint(-2, -2) << 1 << true;
        QTest::newRow("3 px right") << QPoint(3, 0) << 1 << false;
        QTest::newRow("3 px left") << QPoint(-3, 0) << 1 << false;
        QTest::newRow("3 px down") << QPoint(0, 3) << 1 << false;
        QTest::newRow("3 px up") << QPoint(0, -3) << 1 << false;
        QTest::newRow("just inside the double-click time") << QPoint(0, 0) << interval - 1 << true;
        QTest::newRow("at the double-click time") << QPoint(0, 0) << interval << false;
        QTest::newRow("later") << QPoint(0, 0) << interval * 3 << false;
    }

    void freeAreaClick() {
        QFETCH(QPoint, moved);
        QFETCH(int, heldMs);
        // This local hides the function of the same name, which is why the comparison below has to
        // write ::clicks().
        QFETCH(bool, clicks);
        const QPoint at = TestWindow::freePoint();

        QTest::mousePress(w.handle(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, at + moved, heldMs);

        QCOMPARE(::clicks(), clicks ? Clicks({{w.window, {}}}) : Clicks());
    }

    void pointerMovesInBetweenDoNotMatter() {
        const QPoint at = TestWindow::freePoint();
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, at);
        // This is far beyond the 2 px allowed, and the next move even enters a box. The click
        // still comes because the release ends 1 px from the press.
        QTest::mouseMove(w.handle(), at + QPoint(30, -40));
        QTest::mouseMove(w.handle(), w.centreOf(w.box1));
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, at + QPoint(1, 1));
        QCOMPARE(clicks(), Clicks({{w.window, {}}}));
    }

    void releaseOverAnotherControlRaisesNothing() {
        // Free area to a label, free area to a box, label to the free area.
        const QPoint free = TestWindow::freePoint();
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, free);
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, w.centreOf(w.caption));
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, free);
        // The second box has no Click handler, so this pair only shows that the window gets no
        // click.
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, w.centreOf(w.box2));
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, w.centreOf(w.cancel));
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, free);
        // The record is not cleared between the three pairs, so this one comparison covers them
        // all.
        QCOMPARE(clicks(), Clicks());
    }

    void otherEventsInBetween_data() {
        QTest::addColumn<int>("between");  // 0 right button, 1 wheel, 2 middle button
        QTest::addColumn<bool>("clicks");
        QTest::newRow("right button") << 0 << false;
        QTest::newRow("wheel") << 1 << false;
        QTest::newRow("middle button does not count") << 2 << true;
    }

    void otherEventsInBetween() {
        QFETCH(int, between);
        QFETCH(bool, clicks);
        QWidget* window = w.widget(w.window);
        const QPoint at = TestWindow::freePoint();

        QTest::mousePress(w.handle(), Qt::LeftButton, {}, at);
        if (between == 1) {
            // An angle delta of 120 is one notch of an ordinary wheel. The left button is given as
            // held because its press has not been released yet.
            QWheelEvent wheel(at, window->mapToGlobal(at), {}, QPoint(0, 120), Qt::LeftButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(window, &wheel);
        } else {
            const Qt::MouseButton button = between == 0 ? Qt::RightButton : Qt::MiddleButton;
            // Sent with sendButton because a QTest release would add half a second to the clock,
            // and that alone could take the left button past the time limit.
            sendButton(window, QEvent::MouseButtonPress, button, at, Qt::LeftButton | button);
            sendButton(window, QEvent::MouseButtonRelease, button, at, Qt::LeftButton);
        }
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, at);

        QCOMPARE(::clicks(), clicks ? Clicks({{w.window, {}}}) : Clicks());
    }

    void doubleClickOnTheFreeAreaClicksOnce() {
        // The sequence holds two presses and two releases, and only the first pair may give a
        // click.
        QTest::mouseDClick(w.handle(), Qt::LeftButton, {}, TestWindow::freePoint());
        QCOMPARE(clicks(), Clicks({{w.window, {}}}));
    }

    void doubleClickOnALabelClicksOnlyOnTheFirst() {
        QTest::mouseDClick(w.handle(), Qt::LeftButton, {}, w.centreOf(w.cancel));
        // Both entries belong to the first click. The second press raises neither the one with
        // zero nor the empty one.
        QCOMPARE(clicks(), Clicks({{w.cancel, {0}}, {w.cancel, {}}}));
    }

    // Qt judges a double click per top-level window; here it is judged per
    // control, so a quick press near a press on another control is a press.
    void pressSoonAfterAPressOnAnotherControl_data() {
        QTest::addColumn<QList<QPoint>>("presses");  // each 150 ms after the click before
        QTest::addColumn<int>("lastOn");             // 0 box2, 1 free area, 2 cancel label
        QTest::addColumn<int>("focus");              // 1 box1, 2 box2

        // The first box spans x 75 to 114 at y 40 to 64, the second y 75 to 99;
        // the caption x 65 to 132 at y 150 to 169; the cancel text starts at x 45, y 10.
        const QPoint free = TestWindow::freePoint();
        QTest::newRow("box, then free area") << QList<QPoint>{{112, 52}, {116, 52}} << 1 << 1;
        QTest::newRow("free area, then box") << QList<QPoint>{{116, 87}, {112, 87}} << 0 << 2;
        QTest::newRow("label, then free area") << QList<QPoint>{{130, 160}, {134, 160}} << 1 << 1;
        QTest::newRow("free area, then label") << QList<QPoint>{{41, 17}, {45, 17}} << 2 << 1;
        // The press in the box is the one before, not the free-area press.
        QTest::newRow("free area, box, free area")
            << QList<QPoint>{free, {112, 52}, {116, 52}} << 1 << 1;
    }

    void pressSoonAfterAPressOnAnotherControl() {
        QFETCH(QList<QPoint>, presses);
        QFETCH(int, lastOn);
        QFETCH(int, focus);
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, presses.front());
        for (qsizetype i = 1; i + 1 < presses.size(); ++i) clickSoonAfter(w.handle(), presses[i], 150);
        const std::size_t before = clicks().size();

        clickSoonAfter(w.handle(), presses.back(), 150);

        const Clicks all = clicks();
        const Clicks after(all.begin() + long(before), all.end());
        const Clicks expected = lastOn == 0   ? Clicks()
                                : lastOn == 1 ? Clicks({{w.window, {}}})
                                              : Clicks({{w.cancel, {0}}, {w.cancel, {}}});
        QCOMPARE(after, expected);
        QCOMPARE(w.focused(), focus == 1 ? w.box1 : w.box2);
        // A press in the box places the cursor; it selects no word.
        QCOMPARE(static_cast<QLineEdit*>(w.widget(w.box2))->selectedText(), QString());
    }

    // A double click reported by Qt on the same control, but later after the
    // press than the double-click time read at start-up, is a press.
    void doubleClickEventAfterTheDoubleClickTimeIsAPress() {
        QWidget* window = w.widget(w.window);
        const QPoint at = TestWindow::freePoint();
        const int interval = QApplication::doubleClickInterval();
        QTest::lastMouseTimestamp += interval;
        sendButton(window, QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
        sendButton(window, QEvent::MouseButtonRelease, Qt::LeftButton, at, {});
        QTest::lastMouseTimestamp += interval;
        sendButton(window, QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
        sendButton(window, QEvent::MouseButtonRelease, Qt::LeftButton, at, {});
        QCOMPARE(clicks(), Clicks({{w.window, {}}, {w.window, {}}}));
    }

    void labelsOwnNotificationHasNoTimeOrDistanceLimit() {
        const QPoint at = w.centreOf(w.cancel);
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, at);
        // 20 px right of the centre is still inside the 150 px wide label. The move and the 5
        // seconds rule out the Click with empty parameters, and the one with zero remains.
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, at + QPoint(20, 0), 5000);
        QCOMPARE(clicks(), Clicks({{w.cancel, {0}}}));
    }

    void entryBoxesRaiseNoClick() {
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.centreOf(w.box1));
        QTest::mouseDClick(w.handle(), Qt::LeftButton, {}, w.centreOf(w.box1));
        QCOMPARE(clicks(), Clicks());
        QCOMPARE(QApplication::focusWidget(), w.widget(w.box1));
        // The box keeps its own double click: it selects the word.
        QCOMPARE(static_cast<QLineEdit*>(w.widget(w.box1))->selectedText(), QString("00"));
    }

    void rightClickRaisesNothing() {
        QTest::mouseClick(w.handle(), Qt::RightButton, {}, TestWindow::freePoint());
        QTest::mouseClick(w.handle(), Qt::RightButton, {}, w.centreOf(w.cancel));
        QCOMPARE(clicks(), Clicks());
    }
};

// Supplies main() with a QApplication. The include below is needed because a Q_OBJECT class
// defined in a .cpp file has its moc output compiled into that same file.
QTEST_MAIN(ClicksTest)
#include "toolkit_clicks_test.moc"
