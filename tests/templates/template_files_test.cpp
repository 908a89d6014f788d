// The template choice window's work on the files: copies, titles, removal, the remembered
// choice, the editor's start, and the printing of prepared report lines.

#include "platform/codepage.h"
#include "platform/profile.h"
#include "store/data_store.h"
#include "support/admin_run.h"
#include "support/test_support.h"
#include "templates/report_lines.h"
#include "templates/template_editor.h"
#include "templates/template_files.h"
#include "templates/template_header.h"
#include "templates/template_list.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>

#include <memory>

using namespace zolvar;
using namespace zolvar::templates;
namespace fs = std::filesystem;
namespace isam = platform::isam;
using platform::cp1251::operator""_cp;

namespace {

// Each test gets a fresh directory holding an empty TEMPLATE folder and a DataStore opened on it
// for the year 2026. Messages go to a recording sink that the tests read back.
class TemplateFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "TEMPLATE");
        // sink and wait are declared before store, so they exist before the store receives them
        // and are destroyed after it. dir is declared first, so it is removed last.
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
    }
    fs::path tpl(const std::string& name) const { return dir / "TEMPLATE" / name; }
    void file(const std::string& name, const std::string& headerUtf8, const std::string& body = "тело\r\n")
    {
        // Template files are written in the single-byte code page with CRLF line ends: the header
        // on the first line, then a body that defaults to one line.
        zolvar::test::writeFile(tpl(name), platform::cp1251::fromUtf8(headerUtf8 + "\r\n" + body));
    }
    void removeTemplateFiles()
    {
        // Both lowercase and uppercase extensions are removed, because some rows write names such
        // as FACTOU01.TXT.
        for (const auto& e : fs::directory_iterator(dir / "TEMPLATE"))
            if (e.path().extension() == ".txt" || e.path().extension() == ".TXT")
                fs::remove(e.path());
    }
    std::optional<store::TEMPLST> record(const std::string& type, int number)
    {
        auto& t = store->open<store::TEMPLST>();
        store::TEMPLST r;
        t.file().clearRecord(&r);
        r.TYPE.assign(type);
        r.NUMBER = static_cast<std::int16_t>(number);
        if (t.file().get(t.layout().keyIndex("KEY_DOC"), &r) != isam::NoError)
            return std::nullopt;
        return r;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
};

} // namespace

TEST_F(TemplateFiles, TheNextFreeNumberStaysInTheOriginalsHalfAndSkipsFilesAndRecords)
{
    struct Case {
        std::vector<std::string> files;
        std::string type;
        int from;
        std::optional<int> expected;
    };
    std::vector<std::string> fullHalf;
    // Numbers 50 to 99 of factin are all taken, so the half that starts at 50 has no free number.
    for (int n = 50; n < 100; ++n)
        fullHalf.push_back(templateFileName("factin", n));
    // In the first row 01, 02 and 04 exist, so counting up from 1 gives 3. In the third row 49
    // goes back to 00, where 00 and the uppercase 01 are both taken, which gives 2.
    const std::vector<Case> cases = {
        {{"factou01.txt", "factou02.txt", "factou04.txt"}, "factou", 1, 3},
        {{"factou50.txt", "factou01.txt"}, "factou", 50, 51},            // a register copy stays a register
        {{"factou49.txt", "factou00.txt", "FACTOU01.TXT"}, "factou", 49, 2}, // round to the half's start
        {{"kassai03.txt", "kassao04.txt", "kassal05.txt"}, "kassa", 3, 6},   // every money kind counts
        {{"factin01.txt", "factou02.txt"}, "factin", 1, 2},                 // another kind does not
        {fullHalf, "factin", 50, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each row starts from an empty folder and a fresh rebuild, so the list knows only that
        // row's files.
        removeTemplateFiles();
        for (const std::string& f : c.files)
            file(f, "     Шаблон");
        // A negative result means the rebuild failed. Otherwise the result is the count of listed
        // templates, as the checks of 2 and 3 below show.
        ASSERT_GE(RebuildTemplateList(*store, "Create"), 0);
        EXPECT_EQ(nextFreeTemplateNumber(*store, c.type, c.from), c.expected) << c.files.front();
    }

    // A number still listed without its file (removed behind the program's back) is not free.
    removeTemplateFiles();
    file("factou01.txt", "     Шаблон");
    file("factou02.txt", "     Шаблон");
    // Both files are listed before 02 is deleted directly on disk instead of through
    // deleteTemplate, so its record outlives its file.
    ASSERT_EQ(RebuildTemplateList(*store, "Create"), 2);
    fs::remove(tpl("factou02.txt"));
    EXPECT_EQ(nextFreeTemplateNumber(*store, "factou", 1), 3);
}

TEST_F(TemplateFiles, ACopyHasTheOriginalsBytesAndIsListed)
{
    file("kassai03.txt", "     FONT12 1 Приходный ордер", "строка @$КОМУ###\r\n");
    file("kassao03.txt", "     Расходный ордер");
    file("kassai04.txt", "     Занят");
    // kassai03 and kassao03 share the number 3 and make one entry; kassai04 is the other entry.
    ASSERT_EQ(RebuildTemplateList(*store, "Create"), 2);

    // 4 is held by kassai04, so the copy of 3 becomes 5, and both the in and the out file are
    // copied.
    const TemplateChange c = copyTemplate(*store, "kassa", 3);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.number, 5);
    EXPECT_EQ(zolvar::test::readFile(tpl("kassai05.txt")), zolvar::test::readFile(tpl("kassai03.txt")));
    EXPECT_EQ(zolvar::test::readFile(tpl("kassao05.txt")), zolvar::test::readFile(tpl("kassao03.txt")));
    const auto copy = record("kassa", 5);
    ASSERT_TRUE(copy);
    // The copy keeps the original's title but gets an empty LABEL.
    EXPECT_EQ(copy->NAME.view(), record("kassa", 3)->NAME.view());
    EXPECT_EQ(copy->LABEL.view(), "");
    // The rebuild at the next start finds the same list.
    EXPECT_EQ(RebuildTemplateList(*store, "Create"), 3);

    // A number with no file cannot be copied, and the error text names the missing file.
    const TemplateChange missing = copyTemplate(*store, "factou", 7);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("factou07.txt"), std::string::npos) << missing.error;
}

TEST_F(TemplateFiles, ANewTitleReplacesOnlyTheTitleOfTheHeader)
{
    struct Case {
        std::string header;
        std::string title;
        std::string expected;
    };
    // The title starts after the first five characters, and a shorter header is padded up to that
    // point. A FONT token with its number is kept. A CRLF inside a title becomes two blanks and
    // trailing blanks are dropped. A title is cut to 120 characters.
    const std::vector<Case> cases = {
        {".    FONT12 1 Старое имя", "Новое", ".    FONT12 1 Новое"},
        {".    Старое имя", "Новое", ".    Новое"},
        {".", "Новое", ".    Новое"},             // a short header is filled to the title's place
        {".    FONT8", "Новое", ".    FONT8    Новое"},
        {"", "Строка\r\nвторая  ", "     Строка  вторая"}, // a title stays one line
        {".    X", std::string(130, 'a'), ".    " + std::string(120, 'a')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(retitledHeader(platform::cp1251::fromUtf8(c.header), platform::cp1251::fromUtf8(c.title)),
                  platform::cp1251::fromUtf8(c.expected))
            << c.header;

    file("factou01.txt", "     FONT12 1 Старое имя", "тело\r\nещё\r\n");
    ASSERT_EQ(RebuildTemplateList(*store, "Create"), 1);
    // Only the first line of the file is rewritten; the body stays byte for byte. The record takes
    // the new NAME, while FONTNUMBER 12 and ALBUM 1 still come from the header.
    const TemplateChange c = retitleTemplate(*store, "factou", 1, "Счёт"_cp);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(zolvar::test::readFile(tpl("factou01.txt")), "     FONT12 1 Счёт\r\nтело\r\nещё\r\n"_cp);
    const auto r = record("factou", 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->NAME.view(), "Счёт"_cp);
    EXPECT_EQ(r->FONTNUMBER, 12);
    EXPECT_EQ(r->ALBUM, 1);
    // The header still gives what the list holds.
    ASSERT_EQ(RebuildTemplateList(*store, "Create"), 1);
    EXPECT_EQ(record("factou", 1)->NAME.view(), "Счёт"_cp);
    EXPECT_FALSE(fs::exists(tpl("factou01.txt.tmp")));
}

TEST_F(TemplateFiles, DeleteRemovesTheFilesAndTheRecord)
{
    file("kassai02.txt", "     Приход");
    file("kassao02.txt", "     Расход");
    file("factou02.txt", "     Накладная");
    // kassai02 and kassao02 make one entry and factou02 the other. Deleting kassa 2 removes both
    // money files and their record but leaves factou 2 alone.
    ASSERT_EQ(RebuildTemplateList(*store, "Create"), 2);
    const TemplateChange c = deleteTemplate(*store, "kassa", 2);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_FALSE(fs::exists(tpl("kassai02.txt")));
    EXPECT_FALSE(fs::exists(tpl("kassao02.txt")));
    EXPECT_FALSE(record("kassa", 2));
    EXPECT_TRUE(fs::exists(tpl("factou02.txt")));
    EXPECT_TRUE(record("factou", 2));
}

TEST_F(TemplateFiles, TheRememberedChoiceIsLookedUpByKindAndNumber)
{
    file("factou03.txt", "     FONT12 1 Крупно");
    file("factin04.txt", "     Без шрифта");
    file("kassao05.txt", "     Ордер");
    ASSERT_EQ(RebuildTemplateList(*store, "Create"), 3);

    // Each kind stores its number under its own key in the SaveTemplate section of the profile. A
    // kind with no key, such as storel, is refused.
    ASSERT_TRUE(rememberTemplate(*store, "factou", 3));
    ASSERT_TRUE(rememberTemplate(*store, "factin", 4));
    ASSERT_TRUE(rememberTemplate(*store, "kassa", 5));
    EXPECT_FALSE(rememberTemplate(*store, "storel", 1));
    // A new Profile on the same path reads the values back from the file itself.
    platform::Profile reread(store->profile().path());
    EXPECT_EQ(reread.readInt("SaveTemplate", "DecNumber", -1), 3);
    EXPECT_EQ(reread.readInt("SaveTemplate", "IncNumber", -1), 4);
    EXPECT_EQ(reread.readInt("SaveTemplate", "KasNumber", -1), 5);

    struct Case {
        std::string kind;
        int number, fontSize;
        bool landscape, listed;
    };
    // kassai is looked up through the KasNumber written for kassa. The header FONT12 1 gives size
    // 12 and landscape; a header without FONT gives 8 and portrait.
    for (const Case& c : std::vector<Case>{{"factou", 3, 12, true, true},
                                           {"factin", 4, 8, false, true}, // font size 0 gives 8
                                           {"kassai", 5, 8, false, true}}) {
        const TemplateChoice got = rememberedTemplate(*store, c.kind);
        EXPECT_EQ(got.number, c.number) << c.kind;
        EXPECT_EQ(got.fontSize, c.fontSize) << c.kind;
        EXPECT_EQ(got.landscape, c.landscape) << c.kind;
        EXPECT_EQ(got.listed, c.listed) << c.kind;
    }
    // A remembered template since deleted: its number, with the defaults.
    ASSERT_TRUE(deleteTemplate(*store, "factou", 3).ok);
    // After deletion the choice still returns the remembered number, but listed is false and the
    // size and orientation fall back to 8 and portrait.
    const TemplateChoice gone = rememberedTemplate(*store, "factou");
    EXPECT_EQ(gone.number, 3);
    EXPECT_EQ(gone.fontSize, 8);
    EXPECT_FALSE(gone.landscape);
    EXPECT_FALSE(gone.listed);
}

TEST_F(TemplateFiles, TheEditorIsStartedOnTheTemplateFile)
{
    // The command line uses a backslash path and pads the number to two digits.
    EXPECT_EQ(editorCommandLine("TEMPLATE", "factou", 7), "notepad.exe TEMPLATE\\factou07.txt");
    file("KASSAO01.TXT", "     Ордер");

    // A stand-in editor that writes down the file it was given.
    zolvar::test::TempDir bin;
    const fs::path seen = bin / "seen";
    // The script writes the path it receives to a .part file and then renames it, so the wait loop
    // never sees a half-written file.
    zolvar::test::writeFile(bin / "notepad",
                            "#!/bin/sh\nprintf '%s' \"$1\" > '" + seen.string() + ".part' && mv '" + seen.string() +
                                ".part' '" + seen.string() + "'\n");
    fs::permissions(bin / "notepad", fs::perms::owner_all);

    // The file exists only in uppercase while the kind is lowercase. For kassa the out file is
    // chosen, and the editor gets the name as it is on disk, with a forward slash.
    const EditorStart ok = EditTemplate(*store, "kassa", 1, {bin.path()});
    EXPECT_EQ(ok.code, 0) << ok.error;
    // The script runs in its own process, so the test polls every 5 ms for up to 20 seconds.
    QDeadlineTimer deadline(20000);
    while (!fs::exists(seen) && !deadline.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(fs::exists(seen));
    EXPECT_EQ(zolvar::test::readFile(seen), "TEMPLATE/KASSAO01.TXT");
    EXPECT_TRUE(sink.shown().empty());

    struct Case {
        std::string kind;
        int number;
        std::vector<fs::path> dirs;
        std::string text;
    };
    zolvar::test::TempDir empty;
    // PathGuard puts PATH back when the test ends, even after a failed ASSERT. Without it, the
    // emptied PATH would reach later tests in the same process.
    struct PathGuard {
        std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
        ~PathGuard() { ::setenv("PATH", saved.c_str(), 1); }
    } guard;
    ::setenv("PATH", empty.path().c_str(), 1); // no host editor either
    // Each failure shows exactly one message under the caption checked below: first a missing
    // template file, then no notepad.exe in the given directory or in the emptied PATH.
    for (const Case& c : std::vector<Case>{{"factou", 9, {bin.path()}, "Ошибка номер 02 Нет файла factou09.txt"},
                                           {"kassa", 1, {empty.path()}, "Ошибка номер 02 Программа notepad.exe не найдена"}}) {
        sink.clear();
        EXPECT_NE(EditTemplate(*store, c.kind, c.number, c.dirs).code, 0);
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].text, c.text);
        EXPECT_EQ(sink.shown()[0].caption, "Ошибка редактора");
    }
}

namespace {

class ReportLines : public TemplateFiles {
protected:
    // Writes a row straight into MREPORT. LIST holds the line in the single-byte code page, and ID
    // is the key that sets the order: rows added as 3, 1, 2 are printed 1, 2, 3.
    void addLine(std::int32_t id, const std::string& textUtf8)
    {
        auto& t = store->open<store::MREPORT>();
        t.clearBuffer();
        t.rec().ID = id;
        t.rec().LIST.assign(platform::cp1251::fromUtf8(textUtf8));
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }
};

} // namespace

TEST_F(ReportLines, EveryLineInKeyOrderInCourierWithThePagesCounted)
{
    // At ten lines a page, the 25 lines fill pages 1 to 3.
    store->profile().writeInt("Other", "Height", 30); // ten lines of 3 mm a page
    store->profile().writeInt("Other", "Xpos", 12);
    addLine(3, "третья");
    addLine(1, "первая   ");
    // The 160-character line must be printed whole, and the trailing blanks of "первая   " are
    // dropped.
    addLine(2, std::string(160, 'x'));
    for (int i = 4; i <= 25; ++i)
        addLine(i, "строка " + std::to_string(i));

    runtime::Report report;
    ReportLinesPass pass(*store, report, reportLinesFormat(*store));
    std::vector<int> pages;
    // With batches of 10, the callback runs after 10, 20 and 25 lines, and records pages 1, 2 and
    // 3. Returning true lets the pass go on.
    runtime::runPass(pass, 10, [&](const runtime::BatchProgress&) {
        pages.push_back(pass.page());
        return true;
    });
    ASSERT_TRUE(report.ended());
    ASSERT_EQ(report.lines().size(), 25u);
    EXPECT_EQ(report.lines()[0], "первая"_cp);
    EXPECT_EQ(report.lines()[1], std::string(160, 'x'));
    EXPECT_EQ(report.lines()[2], "третья"_cp);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(report.format().fontName, "Courier");
    EXPECT_TRUE(report.format().courierNew);
    EXPECT_EQ(report.format().xpos, 12);
    EXPECT_EQ(runtime::linesPerPage(report.format()), 10);

    // The administrator's tool prints the same lines.
    zolvar::test::TempDir scratch;
    // The administrator's tool reads the same data directory and writes the lines to its output in
    // UTF-8, in the same key order.
    const auto run = zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, dir.path(), "--year 2026 report-lines", "", scratch.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = zolvar::test::linesOf(run.out);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "первая");
    EXPECT_EQ(lines[24], "строка 25");
}

TEST_F(ReportLines, NoLinesIsAnEmptyReportNotAFailure)
{
    runtime::Report report;
    // An empty table still begins and ends the report and returns 0.
    EXPECT_EQ(printReportLines(*store, report), 0);
    EXPECT_TRUE(report.begun());
    EXPECT_TRUE(report.ended());
    EXPECT_TRUE(report.lines().empty());
}
