// Documents through zolvar-admin as an integration would post them: the real binary, a real
// working directory; a writer killed at random moments; two writers on one stock row.

#include "platform/isam/isam_file.h"
#include "runtime/amount.h"
#include "store/data_store.h"
#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace zolvar;
namespace fs = std::filesystem;
namespace isam = platform::isam;
using zolvar::test::AdminRun;

namespace {

// Runs the zolvar-admin binary as a child process in a working directory made by its init command,
// feeding it JSON-lines documents on standard input and judging it by its output lines and exit
// code. SetUp runs init and loads two PRIVAT records; receipts always name number 2. receipt and
// sale turn lines into one JSON document each. expectEveryDocumentWhole then opens the data
// directly through DataStore to match sale lines against sale headers. startPost forks the binary
// itself so that one run can be killed or two can run at once.
class AdminDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(admin("init " + zolvar::test::shellQuoted(work.string()), {}, root.path()).exitCode, 0);
        const AdminRun r = admin("load PRIVAT", "{\"PRI:NAME_IDX\":1,\"PRI:NAME\":\"ПРОЧИЕ\"}\n"
                                                "{\"PRI:NAME_IDX\":2,\"PRI:NAME\":\"ООО Опт\"}\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    AdminRun admin(const std::string& args, const std::string& input = {}, fs::path in = {})
    {
        // Every command gets --year 2026. SetUp runs init from root, because work only exists once
        // init has created it.
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, in.empty() ? work : in, "--year 2026 " + args, input, io.path());
    }

    static std::string receipt(const std::vector<std::tuple<std::string, double, double, double>>& lines)
    {
        // Each tuple holds name, price, second price and quantity, in that order.
        nlohmann::json doc = {{"kind", "receipt"}, {"IIN:PRV_IDX", 2}, {"lines", nlohmann::json::array()}};
        for (const auto& [name, price, price1, calc] : lines)
            doc["lines"].push_back({{"INC:NAME", name}, {"INC:PRICE", price}, {"INC:PRICE1", price1}, {"INC:CALC", calc}});
        return doc.dump() + "\n";
    }
    static std::string sale(const std::vector<std::tuple<std::string, double, double, double>>& lines)
    {
        nlohmann::json doc = {{"kind", "sale"}, {"lines", nlohmann::json::array()}};
        for (const auto& [name, price, price1, calc] : lines)
            doc["lines"].push_back(
                {{"DEC:NAME", name}, {"DEC:PRICE_IN", price}, {"DEC:PRICE_OUT", price1}, {"DEC:CALC", calc}});
        return doc.dump() + "\n";
    }

    /** Every document whole: its lines are there, and its total is theirs; no line without its
     *  document. `linesPerDocument` 0 = any number. */
    void expectEveryDocumentWhole(std::size_t linesPerDocument)
    {
        store::RecordingMessageSink sink;
        store::SilentWaitNotice wait;
        // Opened only after the admin processes have exited, so it reads exactly what they left on
        // disk.
        store::DataStore store(work, sink, wait);
        store.loadSettings();
        store.setYear(2026);
        // DOCID maps to the line count and the summed line totals; operator[] below creates each
        // entry on first sight.
        std::map<int, std::pair<std::size_t, runtime::Amount>> lines;
        auto& l = store.open<store::DECRASE>();
        ASSERT_EQ(l.file().setBefore(-1), isam::NoError);
        // The walk reads every record until next stops returning NoError.
        while (l.file().next(l.buffer()) == isam::NoError) {
            auto& [count, sum] = lines[l.rec().DOCID];
            ++count;
            sum += runtime::Amount::fromReal(l.rec().SUMMA);
        }
        auto& h = store.open<store::DDECRASE>();
        ASSERT_EQ(h.file().setBefore(-1), isam::NoError);
        while (h.file().next(h.buffer()) == isam::NoError) {
            const auto it = lines.find(h.rec().DOCID);
            ASSERT_NE(it, lines.end()) << "document " << h.rec().DOCID << " has no lines";
            // 0 skips the count check.
            if (linesPerDocument) {
                EXPECT_EQ(it->second.first, linesPerDocument) << "document " << h.rec().DOCID;
            }
            // Comparing as Amount rather than as double keeps rounding out of the equality.
            EXPECT_EQ(runtime::Amount::fromReal(h.rec().SUMMA), it->second.second) << "document " << h.rec().DOCID;
            // Erasing matched entries leaves only lines without a header. A second header with the
            // same DOCID would find no entry and fail.
            lines.erase(it);
        }
        EXPECT_TRUE(lines.empty()) << lines.size() << " documents' lines have no header";
    }

    zolvar::test::TempDir root;
    zolvar::test::TempDir io;
    fs::path work = root.path() / "wd";
};

} // namespace

TEST_F(AdminDocuments, AThousandDocumentsPostedDeletedAndTheStockAgreesWithThem)
{
    std::string input;
    // A fixed seed gives the same thousand documents on every run.
    std::mt19937 random(7);
    const char* goods[] = {"Сыр", "Чай", "Кофе", "Мыло", "Гвозди 0,1 кг"};
    for (int i = 0; i < 1000; ++i) {
        std::vector<std::tuple<std::string, double, double, double>> lines;
        // The bound draws a new number on each pass, but k = 0 always runs and k = 3 never does,
        // so each document gets one to three lines.
        for (int k = 0; k <= static_cast<int>(random() % 3); ++k) {
            const int g = static_cast<int>(random() % 5);
            // Two price pairs per goods, quantities with decimals.
            const double price = g + 1.01 + (random() % 2) * 0.5;
            lines.emplace_back(goods[g], price, price * 1.8, 0.1 * static_cast<double>(1 + random() % 30));
        }
        // Documents 0, 3, 6 and so on are sales; the rest are receipts.
        input += i % 3 == 0 ? sale(lines) : receipt(lines);
    }
    const AdminRun post = admin("post", input);
    ASSERT_EQ(post.exitCode, 0) << post.err;
    EXPECT_EQ(zolvar::test::linesOf(post.out).size(), 1000u);
    // The third input document (i = 2) is the second receipt, as the expected line reads.
    EXPECT_EQ(zolvar::test::linesOf(post.out)[2], "3 receipt 2");

    AdminRun check = admin("check --stock");
    EXPECT_EQ(check.exitCode, 0) << check.out;
    EXPECT_NE(check.out.find("0 differ from the documents"), std::string::npos) << check.out;

    ASSERT_EQ(admin("delete-doc sale 5").exitCode, 0);
    ASSERT_EQ(admin("delete-doc receipt 7").exitCode, 0);
    // A second delete of the same receipt must fail with exit code 1.
    EXPECT_EQ(admin("delete-doc receipt 7").exitCode, 1); // gone
    check = admin("check --stock");
    EXPECT_EQ(check.exitCode, 0) << check.out;
    expectEveryDocumentWhole(0);
    EXPECT_EQ(admin("check").exitCode, 0);

    // A hand edit in the stock list is a difference the documents do not explain.
    {
        store::RecordingMessageSink sink;
        store::SilentWaitNotice wait;
        store::DataStore store(work, sink, wait);
        store.loadSettings();
        store.setYear(2026);
        auto& v = store.open<store::VINAP>();
        ASSERT_EQ(v.file().setBefore(-1), isam::NoError);
        ASSERT_EQ(v.file().next(v.buffer()), isam::NoError);
        // The first stock row's quantity changes outside any document, which gives check --stock
        // exactly one row to report.
        v.rec().CALC += 1;
        ASSERT_EQ(store.update(v), 0);
    }
    check = admin("check --stock");
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_NE(check.out.find(", documents "), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("1 differ from the documents"), std::string::npos) << check.out;
}

TEST_F(AdminDocuments, ABadDocumentIsReportedWithItsLineAndNothingOfItIsWritten)
{
    const std::string good = sale({{"Сыр", 1, 2, 1}});
    const struct {
        std::string line;
        std::string says;
    } cases[] = {
        {"not json\n", "line 2: malformed JSON"},
        {"{\"kind\":\"sale\",\"DDE:PRV_IDX\":99,\"lines\":[]}\n", "unknown client number 99"},
        {sale({{"", 1, 2, 1}}), "blank goods name"},
        {sale({{"Очень очень очень длинное название товара", 1, 2, 1}}), "longer than 30"},
        {receipt({{"Сыр", 1, 2, 0}}), "no quantity"},
        {"{\"kind\":\"receipt\",\"lines\":[]}\n", "no supplier"},
        {"{\"kind\":\"sale\",\"DDE:SUMMA\":5,\"lines\":[]}\n", "computed"},
        {"{\"kind\":\"sale\",\"DDE:DATE\":1,\"lines\":[]}\n", "outside the working year"},
        {"{\"kind\":\"invoice\"}\n", "\"kind\""},
        {"{\"kind\":\"sale\",\"lines\":[{\"DEC:NAME\":\"Сыр\",\"DEC:NOPE\":1}]}\n", "unknown field DEC:NOPE"},
    };
    for (const auto& c : cases) {
        const AdminRun r = admin("post", good + c.line + good);
        EXPECT_EQ(r.exitCode, 1) << c.line;
        EXPECT_NE(r.err.find("line 2: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The run still exits 1, yet both good sales around the bad one are posted.
        EXPECT_EQ(zolvar::test::linesOf(r.out).size(), 2u) << r.out; // the two good ones
    }
    // Twenty good sales of one line each, and nothing else.
    expectEveryDocumentWhole(1);
    EXPECT_EQ(zolvar::test::linesOf(admin("dump DDECRASE").out).size(), 20u);
    // Both header and line dumps hold 20 rows, one for each posted sale.
    EXPECT_EQ(zolvar::test::linesOf(admin("dump DECRASE").out).size(), 20u);
    EXPECT_EQ(admin("check --stock").exitCode, 0);
}

namespace {

/** Start zolvar-admin post in `work` reading `input`; its standard output comes through the
 *  returned pipe. */
pid_t startPost(const fs::path& work, const fs::path& input, int& outFd)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int nul = open("/dev/null", O_WRONLY);
        // Exit codes 120 and 121 mark a child that could not set up or could not exec.
        if (in < 0 || nul < 0 || chdir(work.c_str()) != 0)
            _exit(120);
        // Standard input comes from the file, output goes to the pipe and errors are discarded.
        dup2(in, 0);
        dup2(pipeFds[1], 1);
        dup2(nul, 2);
        close(pipeFds[0]);
        execl(ZOLVAR_ADMIN_PATH, ZOLVAR_ADMIN_PATH, "--year", "2026", "post", static_cast<char*>(nullptr));
        _exit(121);
    }
    // The parent closes its copy of the write end so that the read below gets end-of-file, rather
    // than waiting forever, if the child dies without writing.
    close(pipeFds[1]);
    outFd = pipeFds[0];
    // The result is -1 when pipe or fork fails, which the callers' ASSERT_GT catches.
    return child;
}

} // namespace

TEST_F(AdminDocuments, APostingKilledAtAnyMomentLeavesEveryDocumentWholeOrAbsent)
{
    // Receipts and sales of three lines each, over few stock rows so that they collide.
    std::string input;
    // Even documents are receipts and odd ones are sales, so the runs collide on few stock rows.
    for (int i = 0; i < 400; ++i) {
        const std::vector<std::tuple<std::string, double, double, double>> lines = {
            {"Сыр", 5, 7, 1.5}, {"Чай", 2, 3, 2}, {"Сыр", 5.5, 7, 0.25}};
        input += i % 2 ? sale(lines) : receipt(lines);
    }
    const fs::path file = io.path() / "docs.jsonl";
    zolvar::test::writeFile(file, input);
    std::mt19937 random(2026);
    for (int round = 0; round < 50; ++round) {
        int out = -1;
        const pid_t child = startPost(work, file, out);
        ASSERT_GT(child, 0);
        // Wait until it has posted its first document, then kill it a moment later.
        char c = 0;
        // One byte is enough: any output means at least one document was posted.
        ASSERT_EQ(read(out, &c, 1), 1) << "the posting did not start";
        // The delay of 0 to 30 ms lands the kill at a different point of the posting in each
        // round.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        // SIGKILL cannot be caught, so the child gets no chance to finish a document.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(out);

        // The rounds post into the same directory, so each check also covers everything earlier
        // rounds left behind.
        const AdminRun check = admin("check");
        ASSERT_EQ(check.exitCode, 0) << "round " << round << ": " << check.out;
        const AdminRun stock = admin("check --stock");
        ASSERT_EQ(stock.exitCode, 0) << "round " << round << ": " << stock.out;
        expectEveryDocumentWhole(3);
    }
}

TEST_F(AdminDocuments, TwoProcessesPostingToOneStockRowLoseNothing)
{
    // 5000 received first, so the 2 × 1000 × 0.5 sold cannot drive the stock row below zero.
    ASSERT_EQ(admin("post", receipt({{"Сыр", 5, 7, 5000}})).exitCode, 0);
    // A thousand sale lines each: a hundred documents of ten lines of 0.5.
    std::string input;
    for (int i = 0; i < 100; ++i)
        input += sale(std::vector<std::tuple<std::string, double, double, double>>(10, {"Сыр", 5, 7, 0.5}));
    const fs::path file = io.path() / "sales.jsonl";
    zolvar::test::writeFile(file, input);
    int outA = -1, outB = -1;
    const pid_t a = startPost(work, file, outA);
    // Both children read the same file and post the same hundred sales at the same time.
    const pid_t b = startPost(work, file, outB);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int statusA = 0, statusB = 0;
    waitpid(a, &statusA, 0);
    waitpid(b, &statusB, 0);
    close(outA);
    close(outB);
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);

    const AdminRun dump = admin("dump VINAP");
    // Every line has the same name and prices, so all of them must land on a single stock row.
    ASSERT_EQ(zolvar::test::linesOf(dump.out).size(), 1u) << dump.out;
    const auto row = nlohmann::json::parse(zolvar::test::linesOf(dump.out)[0]);
    EXPECT_EQ(row["VIN:CALC"].get<double>(), 4000.0); // 5000 − 2 × 1000 × 0.5, exactly
    EXPECT_EQ(admin("check --stock").exitCode, 0);
    expectEveryDocumentWhole(10);
}
