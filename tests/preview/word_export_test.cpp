// Saving pages as a word-processor document: the command texts and their order.

#include "preview_fixture.h"

#include "preview/word_export.h"

#include <gtest/gtest.h>

#include <QFileInfo>

namespace zolvar::preview::test {
namespace {

using Commands = std::vector<std::string>;

// The command text expected for one page's picture. Asking imageFile here writes the page's PNG
// only if it is not written yet, so the path matches the one the export used.
std::string picture(ReportPages& pages, int page) { return "InsertPicture(\"" + pages.imageFile(page).toStdString() + "\",1)"; }

TEST(WordExport, EvenPagesOfFiveInsertPagesTwoAndFourWithOneBreak)
{
    ReportPages pages(pagedReport(5));
    RecordingWordBasic word(0); // not running: started for this export
    std::vector<WordExportProgress> seen;
    const auto chosen = pages.choose({PageChoice::Even, 1, 1, 1});
    // The trailing spaces of the name are trimmed from both the FileSaveAs command and the
    // returned name.
    const std::string saved = exportToWord(word, pages, chosen, {"report.doc   ", false},
                                           [&](const WordExportProgress& p) { seen.push_back(p); });
    EXPECT_EQ(saved, "report.doc");
    // The even pages of five are 2 and 4. One InsertBreak sits between the two pictures, and none
    // follows the last.
    EXPECT_EQ(word.commands, (Commands{"CountWindows()", "FileNew", "FilePageSetup(,,0,0,0,0)",
                                       "FileSaveAs(\"report.doc\")", picture(pages, 2), "InsertBreak(0)",
                                       picture(pages, 4), "FileSave", "AppClose"}));
    // The pictures are real files of the pages.
    EXPECT_TRUE(QFileInfo(pages.imageFile(2)).isFile());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().status, "Создание документа...");
    EXPECT_EQ(seen.back().status, "Документ Microsoft Word создан!");
    // seen[1] reports page 2 of 5, which is 2 / 5 = 40 percent.
    EXPECT_EQ(seen[1].page, 2);
    EXPECT_EQ(seen[1].pageCount, 5);
    EXPECT_EQ(seen[1].percent, 40);
}

TEST(WordExport, LandscapeShownAndAlreadyRunningBranches)
{
    ReportPages pages(pagedReport(1, true));
    const std::vector<int> all = {1};
    struct Case {
        const char* what;
        int windows;
        bool show;
        Commands tail;
    };
    const std::vector<Case> cases = {
        {"not running, not shown: closed again", 0, false, {"FileSave", "AppClose"}},
        {"running, not shown: only the document closes", 2, false, {"FileSave", "FileClose"}},
        {"shown", 0, true,
         {"FileSave", "AppMaximize(\"Microsoft Word\",1)", "StartOfDocument", "AppShow",
          "AppActivate(\"Microsoft Word\",1)"}},
    };
    for (const Case& c : cases) {
        RecordingWordBasic word(c.windows);
        exportToWord(word, pages, all, {"a.doc", c.show});
        // Every case shares this head: the landscape report adds TogglePortrait before its
        // picture. Only the tail after the picture differs.
        Commands expected = {"CountWindows()", "FileNew", "FilePageSetup(,,0,0,0,0)", "FileSaveAs(\"a.doc\")",
                             "TogglePortrait", picture(pages, 1)};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(word.commands, expected) << c.what;
    }
}

TEST(WordExport, AFailureClosesWhatItOpenedAndIsNotHidden)
{
    ReportPages pages(pagedReport(2));
    const std::vector<int> all = {1, 2};
    {
        // With no name given, the document is saved as doc1.doc. The failing FileSaveAs is
        // followed by AppClose, because this export started the program.
        RecordingWordBasic word(0, "FileSaveAs");
        EXPECT_THROW(exportToWord(word, pages, all, {}), platform::WordBasicError);
        EXPECT_EQ(word.commands, (Commands{"CountWindows()", "FileNew", "FilePageSetup(,,0,0,0,0)",
                                           "FileSaveAs(\"doc1.doc\")", "AppClose"}));
    }
    {
        // failOn matches by prefix, so "FileSave" already throws at FileSaveAs. With one window
        // open, only the document is closed.
        RecordingWordBasic word(1, "FileSave");
        EXPECT_THROW(exportToWord(word, pages, all, {}), platform::WordBasicError);
        EXPECT_EQ(word.commands.back(), "FileClose");
    }
}

} // namespace
} // namespace zolvar::preview::test
