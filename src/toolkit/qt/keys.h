// What a key press means to an entry box: the characters it gives and the
// modifier keys held.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QKeyEvent;

namespace toolkit::qt {

// The single-byte code of a character: itself up to 255, '?' beyond.
int latin1Code(char32_t character);

// The text as single-byte characters, one per character ('?' outside Latin-1).
std::string toLatin1(const QString& text);

// The codes of the characters a key press gives, in order; empty for a key
// that gives no character (arrows, Delete, Home, End, function keys, the
// modifier keys themselves). Tab and Shift+Tab give the tab character (9):
// in an entry box they are characters like any other and move no focus.
std::vector<int> characterCodes(const QKeyEvent& event);

// Codes of the characters of a text, as from characterCodes.
std::vector<int> characterCodes(const QString& text);

// Shift 1 + Control 2 + Alt 4 + Meta (the Windows key) 8.
int modifierMask(Qt::KeyboardModifiers modifiers);

constexpr int kEnterCode = 13;
constexpr int kBackspaceCode = 8;
constexpr int kTabCode = 9;

}  // namespace toolkit::qt
