// Keys in entry boxes: which keys raise KeyPress and with what, that handlers
// run before the box edits, the Enter rule and the focus.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "test_window.h"

using namespace toolkit;

// Lets Qt's meta-type system carry the list, so that it can be a column of test data. The macro
// has to stand outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(std::vector<toolkit::Params>)

namespace {

// Types one key into the window that has the focus, as the window system does.
void type(QWindow* window, Qt::Key key, const QString& text = {},
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Click sends a press and a release. Qt passes them from the window to the widget with the
    // focus, so the tests show the window and settle the focus before typing.
    QTest::sendKeyEvent(QTest::Click, window, key, text, modifiers);
}

// Returns the parameters of each KeyPress on one control, oldest first, and an empty list if there
// were none.
std::vector<Params> keyPressesOn(ControlId control) {
    std::vector<Params> presses;
    for (const Recorded& r : g_recorded) {
        if (r.control == control && r.kind == EventKind::KeyPress) presses.push_back(r.params);
    }
    return presses;
}

QLineEdit* box(ControlId control) {
    // The cast is unchecked, so only the identifiers of entry boxes may be passed.
    return static_cast<QLineEdit*>(TestWindow::widget(control));
}

// Handlers are plain functions with no state of their own, so these two report through a global.
// init() does not clear it; the test that uses it does.
std::vector<int> g_chain;
void first(ControlId, EventKind, const Params&) { g_chain.push_back(1); }
void second(ControlId, EventKind, const Params&) { g_chain.push_back(2); }

}  // namespace

class KeysTest : public QObject {
    Q_OBJECT

    TestWindow w;

private slots:
    void init() {
        g_recorded.clear();
        w.build();
        for (ControlId b : {w.box1, w.box2, w.box3}) addHandler(b, EventKind::KeyPress, recordEvent);
    }

    void cleanup() { qt::releaseResources(); }

    void enterMovesAlongTheTabOrderAndWraps() {
        setFocus(w.box1);
        w.show();
        QCOMPARE(w.focused(), w.box1);
        std::vector<std::unique_ptr<QSignalSpy>> returns;
        for (ControlId b : {w.box1, w.box2, w.box3})
            returns.push_back(std::make_unique<QSignalSpy>(box(b), &QLineEdit::returnPressed));

        type(w.handle(), Qt::Key_Return, "\r");
        QCOMPARE(w.focused(), w.box2);
        type(w.handle(), Qt::Key_Enter, "\r", Qt::KeypadModifier);  // the keypad's Enter too
        QCOMPARE(w.focused(), w.box3);
        type(w.handle(), Qt::Key_Return, "\r");
        QCOMPARE(w.focused(), w.box1);

        // Each box saw its Enter; none received it.
        for (const auto& spy : returns) QCOMPARE(spy->count(), 0);
        const Params enter{13, 0, 0};
        QCOMPARE(keyPressesOn(w.box1), std::vector<Params>({enter}));
        QCOMPARE(keyPressesOn(w.box2), std::vector<Params>({enter}));
        QCOMPARE(keyPressesOn(w.box3), std::vector<Params>({enter}));
        for (ControlId b : {w.box1, w.box2, w.box3}) QCOMPARE(box(b)->text(), QString("00"));
    }

    void enterCountsFromTheLastFocusedControl() {
        setFocus(w.box1);
        w.show();

        // A mouse click into the third box: Enter there wraps to the first.
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.centreOf(w.box3));
        QCOMPARE(w.focused(), w.box3);
        // Counted from the clicked third box, the next is the first. Counted from the first, where
        // the focus was set, it would have been the second.
        type(w.handle(), Qt::Key_Return, "\r");
        QCOMPARE(w.focused(), w.box1);

        // setFocus counts as well.
        setFocus(w.box2);
        // From the second box Enter leads to the third. If setFocus did not count, it would go
        // from the first box to the second and the check below would fail.
        type(w.handle(), Qt::Key_Return, "\r");
        QCOMPARE(w.focused(), w.box3);
    }

    void enterSkipsDisabledAndHiddenControls() {
        setFocus(w.box1);
        w.show();
        w.widget(w.box2)->setEnabled(false);
        // The second box is disabled, so Enter goes from the first straight to the third.
        type(w.handle(), Qt::Key_Return, "\r");
        QCOMPARE(w.focused(), w.box3);

        w.widget(w.box2)->setEnabled(true);
        w.widget(w.box1)->hide();
        // From the third box the order wraps, passes over the hidden first box and stops at the
        // second, which was enabled again above.
        type(w.handle(), Qt::Key_Return, "\r");
        QCOMPARE(w.focused(), w.box2);
    }

    void enterWithAModifierGoesToTheBox() {
        setFocus(w.box2);
        w.show();
        // QLineEdit emits returnPressed only when the key reaches it, so the spy tells an Enter
        // the box received from one used up for moving the focus.
        QSignalSpy returns(box(w.box2), &QLineEdit::returnPressed);

        type(w.handle(), Qt::Key_Return, "\r", Qt::ShiftModifier);
        type(w.handle(), Qt::Key_Return, "\r", Qt::ControlModifier);

        QCOMPARE(w.focused(), w.box2);
        QCOMPARE(returns.count(), 2);  // the box received both
        // The handler sees these presses as well, with 1 for Shift and 2 for Ctrl as the second
        // value.
        QCOMPARE(keyPressesOn(w.box2), std::vector<Params>({{13, 1, 0}, {13, 2, 0}}));
    }

    void keyPressParameters_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<std::vector<Params>>("expected");

        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                  meta = Qt::MetaModifier;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << 0 << std::vector<Params>{{97, 0, 0}};
        QTest::newRow("shift") << int(Qt::Key_A) << "A" << shift << std::vector<Params>{{65, 1, 0}};
        // X11 gives the control character as the text, other platforms the letter.
        QTest::newRow("ctrl+a as on X11") << int(Qt::Key_A) << "\x01" << ctrl
                                          << std::vector<Params>{{1, 2, 0}};
        QTest::newRow("ctrl+a plain text") << int(Qt::Key_A) << "a" << ctrl
                                           << std::vector<Params>{{1, 2, 0}};
        QTest::newRow("ctrl+shift+z") << int(Qt::Key_Z) << "\x1a" << (ctrl | shift)
                                      << std::vector<Params>{{26, 3, 0}};
        QTest::newRow("alt") << int(Qt::Key_X) << "x" << alt << std::vector<Params>{{120, 4, 0}};
        QTest::newRow("windows key") << int(Qt::Key_X) << "x" << meta
                                     << std::vector<Params>{{120, 8, 0}};
        QTest::newRow("all four") << int(Qt::Key_X) << "X" << (shift | ctrl | alt | meta)
                                  << std::vector<Params>{{88, 15, 0}};
        QTest::newRow("keypad digit") << int(Qt::Key_5) << "5" << int(Qt::KeypadModifier)
                                      << std::vector<Params>{{53, 0, 0}};
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << 0
                                   << std::vector<Params>{{8, 0, 0}};
        QTest::newRow("tab") << int(Qt::Key_Tab) << "\t" << 0 << std::vector<Params>{{9, 0, 0}};
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << "" << shift
                                   << std::vector<Params>{{9, 1, 0}};
        QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << "\t" << ctrl
                                  << std::vector<Params>{{9, 2, 0}};
        QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << 0
                                << std::vector<Params>{{27, 0, 0}};
        QTest::newRow("latin-1") << int(Qt::Key_Eacute) << QString::fromUtf8("é") << 0
                                 << std::vector<Params>{{233, 0, 0}};
        QTest::newRow("beyond latin-1") << int(Qt::Key_unknown) << QString::fromUtf8("€") << 0
                                        << std::vector<Params>{{63, 0, 0}};
        QTest::newRow("two characters") << int(Qt::Key_unknown) << "ab" << 0
                                        << std::vector<Params>{{97, 0, 0}, {98, 0, 0}};
        // Keys that give no character.
        for (auto [name, key, text] :
             {std::tuple{"left", Qt::Key_Left, ""}, {"delete", Qt::Key_Delete, "\x7f"},
              {"home", Qt::Key_Home, ""}, {"end", Qt::Key_End, ""}, {"f1", Qt::Key_F1, ""},
              {"insert", Qt::Key_Insert, ""}}) {
            QTest::newRow(name) << int(key) << QString(text) << 0 << std::vector<Params>{};
        }
        QTest::newRow("shift alone") << int(Qt::Key_Shift) << "" << shift << std::vector<Params>{};
    }

    void keyPressParameters() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(std::vector<Params>, expected);
        setFocus(w.box1);
        w.show();

        type(w.handle(), Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));

        QCOMPARE(keyPressesOn(w.box1), expected);
    }

    void autoRepeatIsStillAPress() {
        setFocus(w.box1);
        w.show();
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7", /*autorep=*/true);
        // Sent straight to the box because type() has no way to set the auto-repeat flag.
        QApplication::sendEvent(w.widget(w.box1), &repeat);
        QCOMPARE(keyPressesOn(w.box1), std::vector<Params>({{55, 0, 0}}));
    }

    void handlersRunBeforeTheBoxEdits() {
        setFocus(w.box1);
        w.show();

        // Puts the cursor behind "00" so that the edits below work at the end. End gives no
        // character and so leaves no entry in the record.
        type(w.handle(), Qt::Key_End);
        type(w.handle(), Qt::Key_7, "7");
        type(w.handle(), Qt::Key_Backspace, "\b");
        type(w.handle(), Qt::Key_Backspace, "\b");

        std::vector<std::string> seen;
        for (const Recorded& r : g_recorded) seen.push_back(r.textAtCall);
        // Each entry is the text before its own key took effect: 7 turns "00" into "007", the
        // first Backspace makes it "00" again, and the second leaves "0".
        QCOMPARE(seen, std::vector<std::string>({"00", "007", "00"}));
        QCOMPARE(box(w.box1)->text(), QString("0"));
    }

    // Tab and Shift+Tab are characters: every box takes them, and neither the
    // box nor the window moves the focus on them.
    void tabIsACharacterInEveryBox() {
        setFocus(w.box1);
        w.show();
        for (ControlId b : {w.box1, w.box2, w.box3}) {
            g_recorded.clear();
            setFocus(b);
            type(w.handle(), Qt::Key_Tab, "\t");
            QCOMPARE(w.focused(), b);
            type(w.handle(), Qt::Key_Backtab, "", Qt::ShiftModifier);
            QCOMPARE(w.focused(), b);

            QCOMPARE(keyPressesOn(b), std::vector<Params>({{9, 0, 0}, {9, 1, 0}}));
            std::vector<std::string> seen;
            for (const Recorded& r : g_recorded) seen.push_back(r.textAtCall);
            QCOMPARE(seen, std::vector<std::string>({"00", "00\t"}));  // handler first, then the box
            QCOMPARE(box(b)->text(), QString("00\t\t"));
        }
        // The box that took the Tab is still the one Enter counts from.
        type(w.handle(), Qt::Key_Return, "\r");
        QCOMPARE(w.focused(), w.box1);
    }

    void handlersChainInOrderAndOnce() {
        g_chain.clear();
        addHandler(w.box1, EventKind::KeyPress, first);
        addHandler(w.box1, EventKind::KeyPress, second);
        addHandler(w.box1, EventKind::KeyPress, first);  // already there: not added again
        // For the first box this is a repeat and adds nothing; for the second box it is new.
        addHandler({w.box1, w.box2}, EventKind::KeyPress, second);
        setFocus(w.box1);
        w.show();

        type(w.handle(), Qt::Key_1, "1");
        // If repeats were kept, the list would also hold the later registrations, as 1, 2, 1, 2.
        QCOMPARE(g_chain, std::vector<int>({1, 2}));
        QCOMPARE(keyPressesOn(w.box1).size(), std::size_t(1));  // recordEvent, registered first

        // The list registration reached the second box too.
        g_chain.clear();
        setFocus(w.box2);
        type(w.handle(), Qt::Key_2, "2");
        // The second box has only the recorder from init() and second, so first must not appear.
        QCOMPARE(g_chain, std::vector<int>({2}));
    }

    void focusRequestedBeforeShowTakesEffectWhenShown() {
        setFocus(w.box3);
        QVERIFY(!w.widget(w.window)->isVisible());
        w.show();
        QCOMPARE(w.focused(), w.box3);
        // Enter wraps from the third box to the first, which shows that the early request set the
        // starting point as well as the focus.
        type(w.handle(), Qt::Key_Return, "\r");  // and it counts as last focused
        QCOMPARE(w.focused(), w.box1);
    }

    void focusIgnoresDisabledAndHiddenControls() {
        w.widget(w.box2)->hide();  // hidden before the window is shown
        setFocus(w.box2);
        w.show();
        QVERIFY(w.focused() != w.box2);
        // Made visible again so that the second half can test the disabled state on its own.
        w.widget(w.box2)->show();

        setFocus(w.box1);
        w.show();
        w.widget(w.box2)->setEnabled(false);
        w.widget(w.box3)->hide();
        setFocus(w.box2);
        // A refused request leaves the focus where it was and does not clear it.
        QCOMPARE(w.focused(), w.box1);
        setFocus(w.box3);
        QCOMPARE(w.focused(), w.box1);
    }

    void textIsSingleByte() {
        // Byte E9 is é in Latin-1. The box holds it as a Unicode character, and reading it back
        // must give the same single byte.
        setText(w.box1, "caf\xE9");
        QCOMPARE(box(w.box1)->text(), QString::fromUtf8("café"));
        QCOMPARE(readText(w.box1), std::string("caf\xE9"));

        // One "?" for each character outside Latin-1, a surrogate pair included.
        box(w.box2)->setText(QString::fromUtf8("1€2😀3"));
        // The emoji takes two UTF-16 units, so replacing unit by unit would give two question
        // marks and a text of six bytes, not five.
        QCOMPARE(readText(w.box2), std::string("1?2?3"));

        // FF is the highest Latin-1 code, and the tags must come back as ordinary characters.
        setText(w.caption, "\xFF and <b>not bold</b>");
        QCOMPARE(readText(w.caption), std::string("\xFF and <b>not bold</b>"));
        setText(w.window, "  Title");
        QCOMPARE(w.widget(w.window)->windowTitle(), QString("  Title"));
        QCOMPARE(readText(w.window), std::string("  Title"));
        setText(w.box3, "");
        QCOMPARE(readText(w.box3), std::string());
    }

    void settingTextRaisesNoKeyPress() {
        setFocus(w.box1);
        w.show();
        setText(w.box1, "12");
        // KeyPress stands for typing only, so a program can fill a box without setting off its own
        // key handlers.
        QVERIFY(g_recorded.empty());
    }
};

QTEST_MAIN(KeysTest)
#include "toolkit_keys_test.moc"
