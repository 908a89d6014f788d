/*
 * Tests single lines against a TextSearch and steps through a list of lines to the next match in
 * either direction.
 */
#include "widgets/text_search.h"

namespace zolvar::widgets {

namespace {

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

bool lineMatches(const QString& line, const TextSearch& search)
{
    if (search.what.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = search.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Every occurrence is tried in turn, each search starting one character past the last find, so
    // a whole-word search can pass over a match inside a word: "cat" in "concat cat" fails at 3
    // (after "n") and matches at 7.
    for (qsizetype at = line.indexOf(search.what, 0, cs); at >= 0; at = line.indexOf(search.what, at + 1, cs)) {
        if (!search.wholeWords)
            return true;
        const qsizetype end = at + search.what.size();
        const bool startsWord = at == 0 || !wordChar(line[at - 1]);
        const bool endsWord = end >= line.size() || !wordChar(line[end]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

int findLine(const QStringList& lines, int current, const TextSearch& search)
{
    const int count = static_cast<int>(lines.size());
    if (search.forward) {
        for (int i = current < 0 ? 0 : current + 1; i < count; ++i)
            if (lineMatches(lines[i], search))
                return i;
    } else {
        // A current past the end is clamped to the count, so lines.size() starts at the last line;
        // -1 backward finds nothing.
        for (int i = (current > count ? count : current) - 1; i >= 0; --i)
            if (lineMatches(lines[i], search))
                return i;
    }
    return -1;
}

} // namespace zolvar::widgets
