// The benchmark's yardstick: a bare Qt Widgets window with the same twelve
// widgets as the timer (a 195x290 window, 8 labels, 3 line edits) at the same
// places, with the same fonts and colours, the focus in the first box, and
// nothing else: no handlers, no timers, no sound. Whatever the timer costs
// beyond this is its own.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace {

const QColor kLightGrey(224, 224, 224);
const QColor kWhite(255, 255, 255);
const QColor kNavy(0, 0, 128);

QFont arial(int points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

void fill(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QLabel* label(QWidget* window, const char* text, QRect geometry, int points, bool bold) {
    auto* l = new QLabel(QString::fromLatin1(text), window);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    l->setGeometry(geometry);
    l->setFont(arial(points, bold));
    fill(l, QPalette::Window, kLightGrey);
    l->setAutoFillBackground(true);
    return l;
}

QLineEdit* box(QWidget* window, QRect geometry) {
    auto* b = new QLineEdit(QStringLiteral("00"), window);
    b->setGeometry(geometry);
    b->setFont(arial(12, true));
    fill(b, QPalette::Base, kWhite);
    fill(b, QPalette::Text, kNavy);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("  Baseline"));
    window.resize(195, 290);
    fill(&window, QPalette::Window, kLightGrey);
    window.setAutoFillBackground(true);

    label(&window, "Click To Cancel", {45, 10, 150, 15}, 10, true);
    label(&window, "", {65, 150, 68, 20}, 10, false);
    label(&window, "", {60, 170, 68, 20}, 12, true);
    label(&window, "", {45, 200, 100, 20}, 10, false);
    label(&window, "", {60, 220, 68, 20}, 12, true);
    QLineEdit* hours = box(&window, {75, 40, 40, 25});
    box(&window, {75, 75, 40, 25});
    box(&window, {75, 110, 40, 25});
    label(&window, "Hours", {20, 43, 40, 25}, 10, true);
    label(&window, "Minutes", {10, 79, 50, 25}, 10, true);
    label(&window, "Seconds", {5, 115, 55, 25}, 10, true);

    // Shown and activated as a desktop would, like the timer: the focused box's
    // caret then blinks here too.
    hours->setFocus();
    window.show();
    window.activateWindow();
    return app.exec();
}
