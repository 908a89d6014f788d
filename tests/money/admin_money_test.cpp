// zolvar-admin debts and cash-report over a real working directory.

#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zolvar;
namespace fs = std::filesystem;

// The tests run the real admin binary against a working directory that "init wd" creates under
// root, and each later call goes through the admin lambda, which adds "--year 2026".
TEST(AdminMoney, DebtsAndTheDailyCashReportFromPostedDocuments)
{
    zolvar::test::TempDir root, io;
    const fs::path work = root.path() / "wd";
    auto admin = [&](const std::string& args, const std::string& input = {}) {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2026 " + args, input, io.path());
    };
    ASSERT_EQ(zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, root.path(), "init wd", {}, io.path()).exitCode, 0);
    ASSERT_EQ(admin("load PRIVAT", "{\"PRI:NAME_IDX\":1,\"PRI:NAME\":\"ПРОЧИЕ\"}\n"
                                   "{\"PRI:NAME_IDX\":2,\"PRI:NAME\":\"Иванов\"}\n")
                  .exitCode,
              0);
    ASSERT_EQ(admin("load NKASSA", "{\"NKA:NUMBER\":1,\"NKA:NAME\":\"КАССА\"}\n").exitCode, 0);
    const auto posted =
        admin("post", "{\"kind\":\"sale\",\"DDE:PRV_IDX\":2,\"DDE:SUMMA1\":30,\"lines\":[{\"DEC:NAME\":\"Сыр\","
                      "\"DEC:PRICE_OUT\":50,\"DEC:CALC\":2}]}\n"
                      "{\"kind\":\"sale\",\"lines\":[{\"DEC:NAME\":\"Чай\",\"DEC:PRICE_OUT\":20.2,\"DEC:CALC\":3}]}\n");
    ASSERT_EQ(posted.exitCode, 0) << posted.err;

    const auto debts = admin("debts");
    ASSERT_EQ(debts.exitCode, 0) << debts.err;
    EXPECT_EQ(debts.out, "2\tИванов\t70.00\n"); // the anonymous buyer paid in full: no line
    EXPECT_EQ(admin("debts --client иванов").out, "2\tИванов\t70.00\n");
    // A client name that matches nobody gives exit code 1; "иванов" matches in any letter case.
    EXPECT_EQ(admin("debts --client Никто").exitCode, 1);

    // Taken: 30 + 60.60; the cashier counted exactly that.
    const auto report = admin("cash-report --counted 90.60");
    ASSERT_EQ(report.exitCode, 0) << report.err;
    const auto lines = zolvar::test::linesOf(report.out);
    ASSERT_GT(lines.size(), 10u);
    // 90.60 is 30 paid on the first sale plus 60.60 on the second.
    EXPECT_EQ(lines[3], " Продано за наличные      :        90.60");
    // With the counted sum equal to the taken one, the difference line has no amount after its
    // colon.
    EXPECT_EQ(lines[9], " Разница посчит.-машина   :");
    // An impossible date is refused with exit code 2.
    EXPECT_EQ(admin("cash-report --date 31.02.2026").exitCode, 2);
}

TEST(AdminMoney, DebtorsReportAsText)
{
    zolvar::test::TempDir root, io;
    const fs::path work = root.path() / "wd";
    auto admin = [&](const std::string& args, const std::string& input = {}) {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2026 " + args, input, io.path());
    };
    ASSERT_EQ(zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, root.path(), "init wd", {}, io.path()).exitCode, 0);
    ASSERT_EQ(admin("load PRIVAT", "{\"PRI:NAME_IDX\":1,\"PRI:NAME\":\"Иванов\",\"PRI:GROUP\":\"Опт\"}\n"
                                   "{\"PRI:NAME_IDX\":2,\"PRI:NAME\":\"Петров\",\"PRI:GROUP\":\"Розница\"}\n")
                  .exitCode,
              0);
    // Ivanov owes 100 - 30 = 70, Petrov 5 with nothing paid, so the total is 75; the "Опт" group
    // holds only Ivanov.
    ASSERT_EQ(admin("load DDECRASE", "{\"DDE:DOCID\":1,\"DDE:PRV_IDX\":1,\"DDE:SUMMA\":100,\"DDE:SUMMA1\":30}\n"
                                     "{\"DDE:DOCID\":2,\"DDE:PRV_IDX\":2,\"DDE:SUMMA\":5}\n")
                  .exitCode,
              0);
    // The debts are recomputed first, so the report is right without a "debts" before it.
    const auto all = admin("debtors --text");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const auto lines = zolvar::test::linesOf(all.out);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("Список должников и кредиторов , напечатано: ", 0), 0u);
    EXPECT_EQ(lines[4], "Иванов                                 70.00");
    EXPECT_EQ(lines[6], "Итого:                                 75.00");
    const auto opt = zolvar::test::linesOf(admin("debtors --group Опт --text").out);
    ASSERT_EQ(opt.size(), 6u);
    EXPECT_EQ(opt[5], "Итого:                                 70.00");
    // The report needs exactly one of --text or --pdf: neither, or both, gives exit code 2.
    EXPECT_EQ(admin("debtors").exitCode, 2);
    EXPECT_EQ(admin("debtors --text --pdf").exitCode, 2);
    // The same report as a PDF of the preview's pages.
    const auto pdf = work / "debtors.pdf";
    const auto asPdf = admin("debtors --pdf " + pdf.string());
    ASSERT_EQ(asPdf.exitCode, 0) << asPdf.err;
    // Only the PDF header is checked, not the pages' contents.
    EXPECT_EQ(zolvar::test::readFile(pdf).substr(0, 5), "%PDF-");
}

TEST(AdminMoney, BalancesRefreshAndListEveryAccount)
{
    zolvar::test::TempDir root, io;
    const fs::path work = root.path() / "wd";
    auto admin = [&](const std::string& args, const std::string& input = {}) {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2026 " + args, input, io.path());
    };
    ASSERT_EQ(zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, root.path(), "init wd", {}, io.path()).exitCode, 0);
    // The bank starts with a stale 999 that the balances run must replace.
    ASSERT_EQ(admin("load NKASSA", "{\"NKA:NUMBER\":1,\"NKA:NAME\":\"КАССА\"}\n"
                                   "{\"NKA:NUMBER\":2,\"NKA:NAME\":\"Банк\",\"NKA:SUMMA_I\":999}\n")
                  .exitCode,
              0);
    // Bank: received 0.1 three times and 60.60, paid 20.20; a conditional movement and a
    // hidden one count nowhere. Day numbers of 2026 (the tool's working date is in it).
    ASSERT_EQ(admin("load KASSA", "{\"KAS:ID\":1,\"KAS:KASNUMBER\":2,\"KAS:DATE\":82300,\"KAS:SUMMA1\":0.1}\n"
                                  "{\"KAS:ID\":2,\"KAS:KASNUMBER\":2,\"KAS:DATE\":82301,\"KAS:SUMMA1\":0.1}\n"
                                  "{\"KAS:ID\":3,\"KAS:KASNUMBER\":2,\"KAS:DATE\":82302,\"KAS:SUMMA1\":0.1}\n"
                                  "{\"KAS:ID\":4,\"KAS:KASNUMBER\":2,\"KAS:DATE\":82303,\"KAS:SUMMA1\":60.6}\n"
                                  "{\"KAS:ID\":5,\"KAS:KASNUMBER\":2,\"KAS:DATE\":82304,\"KAS:SUMMA\":20.2}\n"
                                  "{\"KAS:ID\":6,\"KAS:KASNUMBER\":2,\"KAS:DATE\":82304,\"KAS:SUMMA\":5,\"KAS:KKM\":1}\n"
                                  "{\"KAS:ID\":7,\"KAS:KASNUMBER\":2,\"KAS:DATE\":82304,\"KAS:SUMMA\":5,"
                                  "\"KAS:NAME\":\"_скрыто\"}\n")
                  .exitCode,
              0);
    const auto all = admin("balances");
    ASSERT_EQ(all.exitCode, 0) << all.err;
    // Each line holds number, name, in, out and balance: 0.1 x 3 + 60.6 = 60.90 in, 20.20 out,
    // 60.90 - 20.20 = 40.70, with the conditional and the hidden "_" movements left out.
    EXPECT_EQ(all.out, "1\tКАССА\t0.00\t0.00\t0.00\n"
                       "2\tБанк\t60.90\t20.20\t40.70\n");
    EXPECT_EQ(admin("balances --account банк").out, "2\tБанк\t60.90\t20.20\t40.70\n");
    EXPECT_EQ(admin("balances --account Никакой").exitCode, 1);
    // An unknown account gives exit code 1, a missing value after --account exit code 2.
    EXPECT_EQ(admin("balances --account").exitCode, 2);
}
