/*
 * Turns a PageSelection into page numbers: pageBelongs tests one page against the choice and the
 * marks, and choosePages runs it over 1..pageCount in order.
 */
#include "preview/page_choice.h"

namespace zolvar::preview {

bool pageBelongs(int i, const PageSelection& s, const std::vector<bool>& marks)
{
    // A page outside marks, or any i below 1, counts as unmarked, so Unmarked takes it.
    const bool marked = i >= 1 && static_cast<std::size_t>(i) <= marks.size() && marks[static_cast<std::size_t>(i - 1)];
    switch (s.choice) {
    case PageChoice::All:
        return true;
    case PageChoice::Current:
        return i == s.current;
    case PageChoice::Marked:
        return marked;
    case PageChoice::Unmarked:
        return !marked;
    case PageChoice::Range:
        return s.first <= i && i <= s.last;
    case PageChoice::Even:
        return i % 2 == 0;
    case PageChoice::Odd:
        return i % 2 == 1;
    }
    // Reached only for a value outside the seven choices.
    return false;
}

std::vector<int> choosePages(int pageCount, const PageSelection& selection, const std::vector<bool>& marks)
{
    std::vector<int> pages;
    for (int i = 1; i <= pageCount; ++i)
        if (pageBelongs(i, selection, marks))
            pages.push_back(i);
    return pages;
}

} // namespace zolvar::preview
