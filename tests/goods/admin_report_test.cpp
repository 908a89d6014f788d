// zolvar-admin report: the two reports as text from a real working directory, with the
// pictures and the page length of its settings file, and the refusals of a wrong command line.

#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace zolvar;
namespace fs = std::filesystem;

namespace {
// Runs the admin binary's report command over a working directory whose settings file sets price
// decimals and page height, checking the stock report's text paging, a price list cut to one
// group, the same stock report as a PDF, and the refusal of wrong argument sets. commandOutput
// runs a shell command and collects what it prints; it is used only to read pdfinfo's page count,
// and a command that cannot be started yields an empty string. The stock rows are loaded once
// through load VINAP from standard input and every report reads them from that directory.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        // fread returns 0 at the end of the output or on an error, which ends the loop; each chunk
        // is appended by its real length, so the buffer never needs a terminating null.
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}
} // namespace

TEST(AdminReport, StockReportAndPriceListAsTextPages)
{
    zolvar::test::TempDir root, io;
    const fs::path work = root.path() / "wd";
    auto admin = [&](const std::string& args, const std::string& input = {}) {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2026 " + args, input, io.path());
    };
    // init is given the relative name wd and runs in root, so the admin lambda, which runs inside
    // wd, works only after this step.
    ASSERT_EQ(zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, root.path(), "init wd", {}, io.path()).exitCode, 0);
    // Prices with three decimals in ten places; pages of 100 mm (33 lines of 3 mm).
    zolvar::test::writeFile(work / "ZOLVAR.INI", "[Other]\r\nPRC_A=10\r\nPRC_B=3\r\nHeight=100\r\n");
    // One tea row plus 40 grocery rows, 41 in all, which is more than one 33-line page can hold.
    std::string rows = "{\"VIN:SKLAD\":\"Чай\",\"VIN:NAME\":\"Зелёный\",\"VIN:NUMBER\":5,\"VIN:PRICE\":8,"
                       "\"VIN:PRICE1\":10,\"VIN:CALC1\":9,\"VIN:CALC\":1,\"VIN:SUMMA1\":10}\n";
    for (int i = 0; i < 40; ++i)
        rows += "{\"VIN:SKLAD\":\"Бакалея\",\"VIN:NAME\":\"Товар " + std::to_string(100 + i) +
                "\",\"VIN:PRICE\":1,\"VIN:PRICE1\":1.5,\"VIN:CALC\":2,\"VIN:SUMMA1\":3}\n";
    const auto loaded = admin("load VINAP", rows);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;

    const auto stock = admin("report stock --variant 2 --date 15.03.2026 --time 09:05 --text");
    ASSERT_EQ(stock.exitCode, 0) << stock.err;
    const auto lines = zolvar::test::linesOf(stock.out);
    // 33 lines fill page 1, one line holds the form feed, and the other 24 lines make up page 2.
    ASSERT_EQ(lines.size(), 33u + 1 + 24) << stock.out; // a full page, the form feed, the rest
    EXPECT_EQ(lines[0], "Товар на складе, напечатано: 15/03/2026 09:05                                                  1");
    // For Товар 100 the purchase price is 1 and the retail price 1.5, so the margin column is (1.5
    // − 1) / 1 × 100 = 50.000; prices take three decimals from PRC_B=3.
    EXPECT_EQ(lines[4], "Товар 100                             50.000         1.000      1.500         2.00          3.00");
    EXPECT_EQ(lines[33], "\f");
    EXPECT_EQ(lines[34], "Товар на складе, напечатано: 15/03/2026 09:05                                                  2");
    // The column header under the title is printed again at the top of page 2.
    EXPECT_EQ(lines[35], lines[1]);
    EXPECT_EQ(lines.back(), "для всего товара:                     49.390"); // (40 x 50 + 25) / 41

    // Only the Чай group is listed, and --no-wholesale leaves the retail price 10 as the single
    // price column, printed with three decimals.
    const auto prices = admin("report pricelist --group Чай --no-wholesale --date 15.03.2026 --time 09:05 --text");
    ASSERT_EQ(prices.exitCode, 0) << prices.err;
    EXPECT_EQ(prices.out, "Прайс-лист 15/03/2026 09:05" + std::string(36, ' ') + "  1\n" +
                              "   Код товара Наименование товара                  Цена\n" + std::string(66, '-') + "\n" +
                              "Чай\n"
                              "            5 Зелёный                            10.000\n");

    // The same pages as a PDF: one PDF page per report page.
    const fs::path pdf = io.path() / "stock.pdf";
    const auto asPdf = admin("report stock --variant 2 --date 15.03.2026 --time 09:05 --pdf " + pdf.string());
    ASSERT_EQ(asPdf.exitCode, 0) << asPdf.err;
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(zolvar::test::readFile(pdf).substr(0, 5), "%PDF-");
    // pdfinfo is optional: without it only the %PDF- header is checked. With it the page count
    // must be 2, the same as the text report's two pages.
    if (std::system("pdfinfo -v > /dev/null 2>&1") == 0) {
        const std::string info = commandOutput("pdfinfo '" + pdf.string() + "'");
        const std::size_t at = info.find("Pages:");
        ASSERT_NE(at, std::string::npos) << info;
        // atoi skips the blanks after Pages: and reads the number up to the line end.
        EXPECT_EQ(std::atoi(info.c_str() + at + 6), 2) << info;
    }

    // In order: no output form given, no report name, variant 3, hour 25, and --pdf together with
    // --text; each must end with 2 and a usage text on standard error.
    for (const char* wrong : {"report stock", "report --text", "report stock --variant 3 --text",
                              "report stock --time 25:00 --text", "report stock --pdf x.pdf --text"}) {
        const auto r = admin(wrong);
        EXPECT_EQ(r.exitCode, 2) << wrong;
        EXPECT_NE(r.err.find("usage"), std::string::npos) << wrong << r.err;
    }
}
