#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

using zolvar::test::readFile;
using zolvar::test::shellQuoted;
using zolvar::test::TempDir;
using zolvar::test::writeFile;

namespace fs = std::filesystem;

namespace {

/** The PDF of job `job` in dir once the backend has finished it (ends with "%%EOF"). */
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

} // namespace

// The machine's print queue for tests (scripts/start-print-queue.sh): a job sent with lp comes
// out as a PDF file in the queue's directory.
TEST(PrintQueue, AJobSentWithLpBecomesAPdf)
{
    const char* printer = std::getenv("ZOLVAR_TEST_PRINTER");
    const char* out = std::getenv("ZOLVAR_TEST_PRINTER_OUT");
    if (!printer || !*printer || !out || !*out)
        GTEST_SKIP() << "no test print queue (ZOLVAR_TEST_PRINTER is set by scripts/start-print-queue.sh)";

    TempDir dir;
    writeFile(dir / "page.txt", "Zolvar: a page for the test print queue\n");
    const std::string cmd = "lp -d " + shellQuoted(printer) + " " + shellQuoted((dir / "page.txt").string()) + " > " +
                            shellQuoted((dir / "lp.out").string()) + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(dir / "lp.out");
    std::smatch m;
    const std::string answer = readFile(dir / "lp.out");
    ASSERT_TRUE(std::regex_search(answer, m, std::regex("request id is \\S+-(\\d+)"))) << answer;
    const std::string job = m[1];

    // The backend runs ghostscript: poll for the finished file until a generous deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::optional<fs::path> pdf;
    while (!(pdf = finishedPdf(out, job)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(pdf) << "no PDF of job " << job << " in " << out;
    fs::remove(*pdf);
}
