#pragma once

// Finding a text in the lines of the text viewer: the search window's options as a plain
// function, so the rules are the same for "Искать" and "&Следующий".

#include <QString>
#include <QStringList>

namespace zolvar::widgets {

/** What the search window asks for. */
struct TextSearch {
    QString what;               ///< "Что ищем:" (empty finds nothing)
    bool wholeWords = false;    ///< "По полным словам": letters, digits or "_" on neither side
    bool caseSensitive = false; ///< "С учетом регистра" (Cyrillic letters fold too)
    bool forward = true;        ///< "Вперед" / "Назад"
};

/** True when `line` holds the text under the options. */
bool lineMatches(const QString& line, const TextSearch& search);

/**
 * The first line holding the text, starting next to line `current` in the search's direction
 * (the current line itself was seen already); -1 when none is left. No wrap at the end of the
 * file: the user is told it was not found and may search the other way. A `current` of -1
 * forward (or of lines.size() backward) starts at the first (last) line.
 */
int findLine(const QStringList& lines, int current, const TextSearch& search);

} // namespace zolvar::widgets
