// zolvar-admin import and export: the real binary in a real working directory.

#include "platform/codepage.h"
#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace zolvar;
namespace fs = std::filesystem;
using zolvar::test::AdminRun;

namespace {

// Drives the admin binary as a child process against a working directory that SetUp creates with
// init, covering CSV import with its options and refusals, duplicate detection, a VINAP load from
// standard input, and CSV export. Each command goes through admin(), which adds --year 2026 and
// runs in wd unless another directory is given, with io passed as the run's side directory. Every
// test relies on SetUp having run init, since later commands expect wd's tables to exist.
class AdminGoods : public ::testing::Test {
protected:
    void SetUp() override
    {
        // init runs from root because wd is the directory it creates; the ASSERT in SetUp stops
        // the test before any command runs against a directory that failed to initialise.
        ASSERT_EQ(admin("init " + zolvar::test::shellQuoted(work.string()), root.path()).exitCode, 0);
    }

    AdminRun admin(const std::string& args, fs::path in = {})
    {
        // An empty in means wd, and the empty braces give the process no standard input.
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, in.empty() ? work : in, "--year 2026 " + args, {}, io.path());
    }

    zolvar::test::TempDir root;
    zolvar::test::TempDir io;
    fs::path work = root.path() / "wd";
};

TEST_F(AdminGoods, ImportWithTheFilesLayoutAndFactorsThenExport)
{
    // UTF-8 as a newer spreadsheet saves it: maker column, group lines, prices with a point.
    zolvar::test::writeFile(work / "list.csv", "Обувь;;\nБотинки;ООО Нога;250.5\nплохо;x;1.2.3\n");
    // Traced with the import rounding: purchase 250.5 × rate 2 = 501, retail 501 × 2 = 1002 and
    // wholesale 501 × 1.5 = 751.5, both at or above 100 and so rounded to tens, giving the 1000
    // and 750 the dump shows.
    AdminRun r = admin("import list.csv --maker --groups --sep dot --markup 2 --wholesale 1.5 --rate 2");
    EXPECT_EQ(r.exitCode, 1) << r.err; // one line refused
    EXPECT_EQ(r.out,
              "Импортировано            1 записей.\nПрисвоено групп товара      1\n"
              "Пропущено строк с ошибкой: 1 (первая — строка 3: цена «1.2.3» не число)\n");
    r = admin("dump ASSORT");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "{\"ASS:ASSID\":2,\"ASS:NAME\":\"Ботинки\",\"ASS:UNIT2\":\"Штук\",\"ASS:UNIT3\":\"Мест\","
                     "\"ASS:CALC2\":100,\"ASS:CALC3\":1,\"ASS:STATE\":\"ООО Нога\",\"ASS:GROUP\":\"Обувь\","
                     "\"ASS:PRICE\":501.0,\"ASS:PRICE1\":1000.0,\"ASS:PRICE2\":750.0}\n");

    zolvar::test::writeFile(work / "again.csv", "Ботинки;250,5\n");
    // The same name again counts as existing and exits with 0, unlike the refused line above,
    // which made the whole run exit with 1.
    r = admin("import again.csv --group Обувь --rate 2 --markup 2");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Этот товар уже есть в списке!\n");

    r = admin("import missing.csv");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "File Not Found (2)\nФайл импорта пуст, отсутствует\n или открыт другой программой!\n");
    // Exit code 2 marks a command line the binary rejects, here an unknown separator name and a
    // markup that is not a number, as against 1 for a run that fails.
    EXPECT_EQ(admin("import list.csv --sep semicolon").exitCode, 2);
    EXPECT_EQ(admin("import list.csv --markup lots").exitCode, 2);

    // runAdmin is called directly so the stock row can be fed on standard input; VIN:CALC is a
    // quantity of -2.
    r = zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2026 load VINAP",
                               "{\"VIN:NAME\":\"Ботинки\",\"VIN:NUMBER\":2,\"VIN:SKLAD\":\"Обувь\",\"VIN:PRICE\":501,"
                               "\"VIN:PRICE1\":1000,\"VIN:CALC\":-2,\"VIN:CALC1\":750}\n",
                               io.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = admin("export out.csv --columns code,quantity,wholesale-sum,group");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Экспортировано строк: 1\n");
    // The export is Windows-1251 with CRLF line ends, and the wholesale sum is quantity -2 ×
    // wholesale price 750 = -1500.
    EXPECT_EQ(platform::cp1251::toUtf8(zolvar::test::readFile(work / "out.csv")),
              "Наименование,Код товара,Кол-во,Сумма опт,Группа\r\nБотинки,2,-2.00,-1500.00,Обувь\r\n");
    // colour is not a known column, so the line is refused with 2; a target in a directory that
    // does not exist fails only at run time, with 1.
    EXPECT_EQ(admin("export out.csv --columns code,colour").exitCode, 2);
    EXPECT_EQ(admin("export no-such-dir/out.csv").exitCode, 1);
}

} // namespace
