#pragma once

// Which pages a print or a save takes: one of seven choices over the page numbers.

#include <vector>

namespace zolvar::preview {

/** The seven choices, numbered as the print and save windows list them. */
enum class PageChoice {
    All = 1,
    Current = 2,
    Marked = 3,
    Unmarked = 4,
    Range = 5,
    Even = 6,
    Odd = 7,
};

/** A choice with what it depends on: the current page and the range (inclusive). */
struct PageSelection {
    PageChoice choice = PageChoice::All;
    int current = 1;
    int first = 1;
    int last = 1;
};

/** True when page i (from 1) belongs to the selection; marks[i - 1] is page i's mark (a page
 *  beyond marks counts as unmarked). */
bool pageBelongs(int i, const PageSelection& selection, const std::vector<bool>& marks);

/** The page numbers of 1..pageCount that belong to the selection, in order. */
std::vector<int> choosePages(int pageCount, const PageSelection& selection, const std::vector<bool>& marks);

} // namespace zolvar::preview
