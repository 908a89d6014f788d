// Cutting a report into pages and choosing pages: the rules every print, save and view uses.

#include "preview_fixture.h"

#include "preview/page_choice.h"
#include "preview/page_layout.h"
#include "preview/page_painter.h"

#include <gtest/gtest.h>

namespace zolvar::preview::test {
namespace {

// Builds a finished report: begin() with a format whose page height and line height set the lines
// per page, one line() per entry, then end(). A page break is passed as an ordinary line holding
// the break marker.
runtime::Report reportOf(const std::vector<std::string>& lines, int height, int lineHeight = 4)
{
    runtime::Report r;
    runtime::ReportFormat f;
    f.height = height;
    f.lineHeight = lineHeight;
    r.begin(f);
    for (const std::string& l : lines)
        r.line(l);
    r.end();
    return r;
}

// Reduces a report to the line count of each page that layoutPages cuts, so each case can state
// its whole split as one short vector.
std::vector<std::size_t> pageSizes(const runtime::Report& r)
{
    std::vector<std::size_t> sizes;
    for (const PageLines& p : layoutPages(r))
        sizes.push_back(p.size());
    return sizes;
}

TEST(PageLayout, BreaksAtPageBreaksAndFullPages)
{
    // The break marker as a string, so it can sit in a case's line list like any other text.
    const std::string ff(runtime::kPageBreak);
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int height; // 4 mm lines: height / 4 lines per page
        std::vector<std::size_t> sizes;
    };
    // With 4 mm lines a 12 mm page holds 3 lines, so seven lines split 3, 3, 1. A break right
    // after a full page, after another break, or at either end adds no blank page. A 2 mm page
    // still takes one line, so two lines give two pages.
    const std::vector<Case> cases = {
        {"no lines: one empty page", {}, 12, {0}},
        {"fits", {"a", "b"}, 12, {2}},
        {"exactly full", {"a", "b", "c"}, 12, {3}},
        {"one over", {"a", "b", "c", "d"}, 12, {3, 1}},
        {"seven at three a page", {"1", "2", "3", "4", "5", "6", "7"}, 12, {3, 3, 1}},
        {"own break", {"a", ff, "b", "c"}, 12, {1, 2}},
        {"break after a full page makes no blank page", {"a", "b", "c", ff, "d"}, 12, {3, 1}},
        {"two breaks in a row", {"a", ff, ff, "b"}, 12, {1, 1}},
        {"break at the end", {"a", ff}, 12, {1}},
        {"break first", {ff, "a"}, 12, {1}},
        {"page shorter than a line still takes one", {"a", "b"}, 2, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageSizes(reportOf(c.lines, c.height)), c.sizes) << c.what;
}

TEST(PageLayout, KeepsTheTextAndDropsTrailingBlanks)
{
    // 270 mm holds every line here, so only the report's own break splits the pages. Trailing
    // spaces are dropped while leading ones stay.
    const auto pages = layoutPages(reportOf({"first   ", "  second", std::string(runtime::kPageBreak), "third"}, 270));
    // Asserted rather than expected, so pages[1] below is only read when it exists.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], (PageLines{"first", "  second"}));
    EXPECT_EQ(pages[1], (PageLines{"third"}));
}

TEST(PageLayout, TheSheetIsA4WhenTheReportFitsAndTurnsForLandscape)
{
    runtime::ReportFormat portrait; // 190 x 270 at 5, 5
    EXPECT_EQ(sheetSize(portrait).width, 210);
    EXPECT_EQ(sheetSize(portrait).height, 297);

    // Landscape is the flag plus exchanged width and height, as pagedReport builds it. The A4
    // sheet turns to 297 by 210, and 190 mm over 4 mm lines is 47.5, counted as 47 whole lines.
    runtime::ReportFormat landscape = portrait;
    landscape.landscape = true;
    std::swap(landscape.width, landscape.height);
    EXPECT_EQ(sheetSize(landscape).width, 297);
    EXPECT_EQ(sheetSize(landscape).height, 210);
    // Landscape lines per page come from the exchanged height: 190 mm of 4 mm lines.
    EXPECT_EQ(runtime::linesPerPage(landscape), 47);

    // A 300 mm wide report no longer fits A4, so the sheet follows the report with 10 mm added
    // each way: 300 + 10 by 270 + 10.
    runtime::ReportFormat wide = portrait;
    wide.width = 300;
    EXPECT_EQ(sheetSize(wide).width, 310);
    EXPECT_EQ(sheetSize(wide).height, 280);
}

TEST(PageLines, FrameBytesShowAsBoxDrawingWithTheReportFontOnly)
{
    runtime::ReportFormat f;
    // Frame bytes of the report font, then Cyrillic text turned into Windows-1251, so one line
    // checks the box-drawing mapping and the ordinary code page together.
    const std::string line = "\x94\x8A\x91\x92 " + platform::cp1251::fromUtf8("Итог");
    EXPECT_EQ(lineText(line, f), QStringLiteral("┌─┬┐ Итог"));
    f.courierNew = true;
    // With Courier New the template engine has already replaced its frames; what is left is
    // plain Windows-1251.
    EXPECT_EQ(lineText(platform::cp1251::fromUtf8("Итог"), f), QStringLiteral("Итог"));
}

TEST(PageChoice, EachChoiceTakesItsPages)
{
    // Five pages, current 3, pages 1, 2 and 5 marked, range 2..4.
    const std::vector<bool> marks = {true, true, false, false, true};
    struct Case {
        PageChoice choice;
        int first;
        int last;
        std::vector<int> pages;
    };
    const std::vector<Case> cases = {
        {PageChoice::All, 2, 4, {1, 2, 3, 4, 5}},
        {PageChoice::Current, 2, 4, {3}},
        {PageChoice::Marked, 2, 4, {1, 2, 5}},
        {PageChoice::Unmarked, 2, 4, {3, 4}},
        {PageChoice::Range, 2, 4, {2, 3, 4}},
        {PageChoice::Range, 4, 4, {4}},
        {PageChoice::Range, 4, 2, {}},
        {PageChoice::Range, 0, 99, {1, 2, 3, 4, 5}},
        {PageChoice::Even, 2, 4, {2, 4}},
        {PageChoice::Odd, 2, 4, {1, 3, 5}},
    };
    for (const Case& c : cases) {
        // Fields in order are the choice, the current page 3, then the range's first and last
        // page. All, Current, Even and Odd ignore the range, a reversed range gives nothing, and
        // 0..99 is cut to the five pages there are.
        const PageSelection s{c.choice, 3, c.first, c.last};
        EXPECT_EQ(choosePages(5, s, marks), c.pages) << static_cast<int>(c.choice) << " " << c.first << ".." << c.last;
    }
    // Pages the marks do not cover count as unmarked.
    EXPECT_EQ(choosePages(3, {PageChoice::Unmarked, 1, 1, 1}, {true}), (std::vector<int>{2, 3}));
}

TEST(CopySequence, CollatedCopiesRepeatTheSetUncollatedRepeatEachPage)
{
    // Two collated copies repeat the whole set, while uncollated copies repeat each page in place.
    // A copy count of 0 still gives the pages once.
    EXPECT_EQ(copySequence({1, 2, 3}, 2, true), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(copySequence({1, 2, 3}, 2, false), (std::vector<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(copySequence({2, 4}, 0, true), (std::vector<int>{2, 4}));
}

} // namespace
} // namespace zolvar::preview::test

#include "preview/zoom.h"

namespace zolvar::preview::test {
namespace {

TEST(Zoom, StepsInAndOutAndStopsAtTheEnds)
{
    // In: every step to the next, 300% stays.
    EXPECT_EQ(zoomIn(Zoom::None), Zoom::PageWidth);
    EXPECT_EQ(zoomIn(Zoom::PageWidth), Zoom::P50);
    EXPECT_EQ(zoomIn(Zoom::P200), Zoom::P300);
    EXPECT_EQ(zoomIn(Zoom::P300), Zoom::P300);
    // Out: back the same way; both fitted zooms step out to "Без масштабирования".
    EXPECT_EQ(zoomOut(Zoom::P300), Zoom::P200);
    EXPECT_EQ(zoomOut(Zoom::P50), Zoom::PageWidth);
    EXPECT_EQ(zoomOut(Zoom::PageWidth), Zoom::None);
    EXPECT_EQ(zoomOut(Zoom::None), Zoom::None);
    // Joining the labels of kZooms with '|' checks their order and their text in one comparison.
    QStringList texts;
    for (Zoom z : kZooms)
        texts << zoomText(z);
    EXPECT_EQ(texts.join(QLatin1Char('|')), QStringLiteral("Без масштабирования|Ширина страницы|50%|75%|100%|150%|200%|300%"));
}

} // namespace
} // namespace zolvar::preview::test
