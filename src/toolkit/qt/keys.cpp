#include "toolkit/qt/keys.h"

#include <QKeyEvent>

#include "toolkit/toolkit.h"

namespace toolkit::qt {

int latin1Code(char32_t character) {
    return character <= 255 ? static_cast<int>(character) : '?';
}

std::string toLatin1(const QString& text) {
    std::string bytes;
    for (char32_t character : text.toUcs4()) bytes += static_cast<char>(latin1Code(character));
    return bytes;
}

std::vector<int> characterCodes(const QString& text) {
    std::vector<int> codes;
    for (char32_t character : text.toUcs4()) codes.push_back(latin1Code(character));
    return codes;
}

std::vector<int> characterCodes(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {kEnterCode};
    case Qt::Key_Backspace:
        return {kBackspaceCode};
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab, which some platforms report with no text
        return {kTabCode};
    case Qt::Key_Delete:  // X11 reports it with the text DEL (127), but it is an editing key
        return {};
    default:
        break;
    }
    // Control with a letter or one of @ [ \ ] ^ _ types the control character
    // (Ctrl+A is 1). X11 already reports that character as the text; other
    // platforms give the plain letter, so the code is taken from the key.
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_At &&
        key <= Qt::Key_Underscore) {
        return {key - Qt::Key_At};
    }
    return characterCodes(event.text());
}

int modifierMask(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= kShift;
    if (modifiers & Qt::ControlModifier) mask |= kControl;
    if (modifiers & Qt::AltModifier) mask |= kAlt;
    if (modifiers & Qt::MetaModifier) mask |= kWindowsKey;
    return mask;
}

}  // namespace toolkit::qt
