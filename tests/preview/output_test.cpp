// What the preview writes: page image files, PDF files, the archive, and zolvar-admin's PDF.

#include "preview_fixture.h"

#include "preview/pdf_export.h"
#include "preview/report_pages.h"
#include "support/admin_run.h"
#include "support/test_support.h"
#include "templates/default_templates.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zolvar::preview::test {
namespace {

using zolvar::test::TempDir;

// Turns a filesystem path into the QString the preview calls take, by way of its narrow string.
QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(PageFiles, APageFileIsAPngOfTheSheetThatLivesWithTheReport)
{
    // Declared outside the block so the file can still be checked after the ReportPages that made
    // it is destroyed.
    QString file;
    {
        ReportPages pages(pagedReport(2));
        file = pages.imageFile(2);
        EXPECT_EQ(pages.imageFile(2), file) << "written once, then the same file";
        QImage image;
        // 210 mm / 25.4 x 150 = 1240.2 and 297 mm / 25.4 x 150 = 1753.9 pixels; the tolerance of
        // one absorbs the rounding.
        ASSERT_TRUE(image.load(file, "PNG")) << file.toStdString();
        // A4 at 150 dpi.
        EXPECT_NEAR(image.width(), 1240, 1);
        EXPECT_NEAR(image.height(), 1754, 1);
        // Something is drawn: not every pixel is white.
        bool ink = false;
        // Scans only the top eighth and the left half of the sheet, stopping at the first pixel
        // that is not pure white.
        for (int y = 0; y < image.height() / 8 && !ink; ++y)
            for (int x = 0; x < image.width() / 2 && !ink; ++x)
                ink = image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(ink);
    }
    EXPECT_FALSE(QFileInfo::exists(file)) << "the files go with the report";
}

TEST(Pdf, OnePdfPageForEveryChosenPageWithItsTextReadable)
{
    TempDir dir;
    // Three pages, then seven frame bytes appended after the last page's lines, expected back
    // below as the seven box characters.
    runtime::Report report = pagedReport(3);
    // A frame line in the report font's bytes, to be read back as box drawing.
    report.line("\x94\x8A\x8A\x91\x8A\x8A\x92");
    ReportPages pages(report, QStringLiteral("Проба"));
    const QString all = qpath(dir / "all.pdf");
    QString error;
    ASSERT_TRUE(writePdf(pages, {1, 2, 3}, all, &error)) << error.toStdString();
    EXPECT_EQ(pdfPageCount(all), 3);
    const QString text = pdfText(all);
    for (const char* expected : {"Страница 1", "Страница 2", "Страница 3", "┌──┬──┐"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The first page's text comes before the third's, so the chosen pages are written in the order
    // given.
    EXPECT_LT(text.indexOf(QStringLiteral("Страница 1")), text.indexOf(QStringLiteral("Страница 3")));

    const QString some = qpath(dir / "odd.pdf");
    // The odd pages of three are 1 and 3, so the file has two pages and no page 2.
    ASSERT_TRUE(writePdf(pages, pages.choose({PageChoice::Odd, 1, 1, 1}), some));
    EXPECT_EQ(pdfPageCount(some), 2);
    EXPECT_FALSE(pdfText(some).contains(QStringLiteral("Страница 2")));
}

TEST(Pdf, LandscapeSheetsLieAcross)
{
    TempDir dir;
    ReportPages pages(pagedReport(1, true));
    const QString file = qpath(dir / "l.pdf");
    ASSERT_TRUE(writePdf(pages, {1}, file));
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    // A4 lying across, in points, is 297 / 25.4 x 72 = 841.89 by 595.276. The rounded form of that
    // size is accepted as well.
    EXPECT_TRUE(info.contains(QStringLiteral("841.89 x 595.276")) || info.contains(QStringLiteral("842 x 595")))
        << info.toStdString();
}

TEST(Pdf, AFileThatCannotBeWrittenIsReported)
{
    TempDir dir;
    ReportPages pages(pagedReport(1));
    QString error;
    EXPECT_FALSE(writePdf(pages, {1}, qpath(dir / "no" / "such" / "dir" / "x.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // An empty page list is a failure with a message, and no file is left behind.
    EXPECT_FALSE(writePdf(pages, {}, qpath(dir / "empty.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(qpath(dir / "empty.pdf")));
}

TEST(Archive, TheWholeReportGoesUnderArchiveNamedByTimeAndTitle)
{
    TempDir work;
    ReportPages pages(pagedReport(2), QStringLiteral("Прайс-лист: склад №1 / 2026"));
    const auto first = archiveReport(pages, work.path());
    const auto second = archiveReport(pages, work.path());
    EXPECT_EQ(first.parent_path(), work.path() / "ARCHIVE");
    const QString name = QString::fromStdString(first.filename().string());
    // Here each run of punctuation and spaces becomes one underscore: "Прайс-лист: склад №1 /
    // 2026" gives "Прайс_лист_склад_1_2026", which follows the time prefix checked next.
    EXPECT_TRUE(name.endsWith(QStringLiteral("_Прайс_лист_склад_1_2026.pdf"))) << name.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d_")).match(name).hasMatch());
    EXPECT_NE(first, second) << "a second archive never replaces the first";
    EXPECT_EQ(pdfPageCount(qpath(first)), 2);
    EXPECT_EQ(pdfPageCount(qpath(second)), 2);

    // Titles are cut down to a plain name. Leading dots and slashes go and the inner slash becomes
    // an underscore. A title with nothing usable falls back to "отчет", and 100 characters are cut
    // to 60.
    EXPECT_EQ(fileNamePart(QStringLiteral("../../etc/passwd")), QStringLiteral("etc_passwd"));
    EXPECT_EQ(fileNamePart(QStringLiteral("  /// ")), QStringLiteral("отчет"));
    EXPECT_EQ(fileNamePart(QString(100, QLatin1Char('a'))).size(), 60);
}

TEST(Archive, AFolderThatCannotBeMadeIsAClearError)
{
    TempDir work;
    // A plain file already named ARCHIVE stands where the folder must be made, so archiving
    // throws.
    zolvar::test::writeFile(work / "ARCHIVE", "a file where the folder should be");
    ReportPages pages(pagedReport(1));
    EXPECT_THROW(archiveReport(pages, work.path()), std::runtime_error);
}

TEST(AdminPrint, PdfOptionWritesThePrintedTemplatesPages)
{
    TempDir work;
    TempDir scratch;
    // The admin program runs as a separate process in a fresh work folder. The folder is
    // initialised before the default templates are installed into it.
    auto init = zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work.path(), "init .", "", scratch.path());
    ASSERT_EQ(init.exitCode, 0) << init.err;
    templates::installDefaultTemplates(work.path());
    const std::string pdf = (scratch / "register.pdf").string();
    // This run gets a prefix that unsets QT_QPA_PLATFORM, so the PDF is written without the
    // offscreen setting that main gives this test process.
    auto run = zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work.path(),
                                      "--year 2008 print kassal50.txt --date 05.03.2008 --pdf " + zolvar::test::shellQuoted(pdf),
                                      "", scratch.path(), "unset QT_QPA_PLATFORM; ");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pdfPageCount(QString::fromStdString(pdf)), 1);
    EXPECT_TRUE(pdfText(QString::fromStdString(pdf)).contains(QStringLiteral("ДВИЖЕНИЕ ДЕНЕЖНЫХ СРЕДСТВ ПО СЧЕТУ")));
    // The text output stays the default.
    auto text = zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work.path(), "--year 2008 print kassal50.txt --date 05.03.2008",
                                       "", scratch.path());
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("ДВИЖЕНИЕ ДЕНЕЖНЫХ СРЕДСТВ ПО СЧЕТУ"), std::string::npos);
    // --pdf with no file name after it is a usage error, exit code 2.
    auto bad = zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work.path(), "--year 2008 print kassal50.txt --pdf", "",
                                      scratch.path());
    EXPECT_EQ(bad.exitCode, 2);
}

} // namespace
} // namespace zolvar::preview::test
