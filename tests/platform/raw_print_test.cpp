#include "platform/codepage.h"
#include "platform/raw_print.h"

#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

using zolvar::platform::printTextFile;
using zolvar::test::readFile;
using zolvar::test::shellQuoted;
using zolvar::test::TempDir;
using zolvar::test::writeFile;

namespace fs = std::filesystem;

namespace {

/** The finished PDF of job number `job` in dir (the backend writes "job_N-title.pdf"). */
std::optional<fs::path> finishedPdf(const fs::path& dir, const std::string& job)
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("job_" + job + "-") || !name.ends_with(".pdf"))
            continue;
        const std::string bytes = readFile(e.path());
        if (bytes.starts_with("%PDF") && bytes.find("%%EOF", bytes.size() > 64 ? bytes.size() - 64 : 0) != std::string::npos)
            return e.path();
    }
    return std::nullopt;
}

/** The number of a job id "Queue-12", then its finished PDF, waited for until a generous
 *  deadline (the backend runs ghostscript). */
std::optional<fs::path> waitForPdf(const fs::path& out, const std::string& jobId)
{
    const std::string job = jobId.substr(jobId.rfind('-') + 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::optional<fs::path> pdf;
    while (!(pdf = finishedPdf(out, job)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return pdf;
}

/** The first page of a PDF as a grey bitmap (empty when pdftoppm is not there). */
std::string pageImage(const fs::path& pdf, const fs::path& dir)
{
    const fs::path stem = dir / pdf.stem();
    const std::string cmd = "pdftoppm -gray -r 40 -f 1 -l 1 -singlefile " + shellQuoted(pdf.string()) + " " +
                            shellQuoted(stem.string()) + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return {};
    return readFile(stem.string() + ".pgm");
}

} // namespace

// Wrong input comes back as a message: no file, no printer chosen, a queue that does not exist.
TEST(RawPrint, FailuresComeBackAsMessages)
{
    TempDir dir;
    writeFile(dir / "a.txt", "text\n");

    auto r = printTextFile(dir / "missing.txt", "ZolvarPDF", "Печать файла");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("missing.txt"), std::string::npos) << r.error;

    r = printTextFile(dir / "a.txt", "", "Печать файла");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Не выбран принтер");

    r = printTextFile(dir / "a.txt", "NoSuchQueue; touch " + (dir / "owned").string(), "Печать файла");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(fs::exists(dir / "owned")) << "the queue name reached a shell";
}

// A Windows-1251 file with CR LF line ends prints exactly as the same text sent to the queue as
// UTF-8 with lp itself: the Cyrillic letters reach the page (the PDF's glyphs carry no text to
// extract, so the pages are compared as images).
TEST(RawPrint, AWindows1251FilePrintsAsItsText)
{
    const char* printer = std::getenv("ZOLVAR_TEST_PRINTER");
    const char* out = std::getenv("ZOLVAR_TEST_PRINTER_OUT");
    if (!printer || !*printer || !out || !*out)
        GTEST_SKIP() << "no test print queue (ZOLVAR_TEST_PRINTER is set by scripts/start-print-queue.sh)";

    TempDir dir;
    const std::string text = "Новости склада\nСтрока два: цена 12,50\n";
    writeFile(dir / "news.txt", zolvar::platform::cp1251::fromUtf8("Новости склада\r\nСтрока два: цена 12,50\r\n"));
    writeFile(dir / "utf8.txt", text);
    const auto r = printTextFile(dir / "news.txt", printer, "Печать файла");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_FALSE(r.jobId.empty());

    const std::string cmd = "lp -d " + shellQuoted(printer) + " -o document-format=text/plain " +
                            shellQuoted((dir / "utf8.txt").string()) + " > " + shellQuoted((dir / "lp.out").string());
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string answer = readFile(dir / "lp.out");
    const auto idStart = answer.find("request id is ");
    ASSERT_NE(idStart, std::string::npos) << answer;
    const std::string refId = answer.substr(idStart + 14, answer.find(' ', idStart + 14) - idStart - 14);

    const auto pdf = waitForPdf(out, r.jobId);
    const auto ref = waitForPdf(out, refId);
    ASSERT_TRUE(pdf) << "no PDF of job " << r.jobId << " in " << out;
    ASSERT_TRUE(ref) << "no PDF of job " << refId << " in " << out;
    const std::string printed = pageImage(*pdf, dir.path());
    if (!printed.empty()) {
        EXPECT_TRUE(printed == pageImage(*ref, dir.path())) << "the page differs from the UTF-8 text's page";
    }
    fs::remove(*pdf);
    fs::remove(*ref);
}
