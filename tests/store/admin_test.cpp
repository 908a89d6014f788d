// zolvar-admin as the administrator runs it: the real binary, a real working directory.

#include "store_fixture.h"
#include "support/admin_run.h"

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

namespace zolvar::store::test {

namespace fs = std::filesystem;

namespace {

using zolvar::test::AdminRun;

std::string quoted(const std::string& s)
{
    return zolvar::test::shellQuoted(s);
}

std::vector<std::string> lines(const std::string& text)
{
    return zolvar::test::linesOf(text);
}

} // namespace

class AdminTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(work); }

    AdminRun admin(const std::string& args, const std::string& input = {})
    {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2008 " + args, input, io.path());
    }

    zolvar::test::TempDir io;
    zolvar::test::TempDir root;
    fs::path work = root.path() / "wd";
};

TEST_F(AdminTest, InitMakesAWorkingDirectoryWithTheFirmRecord)
{
    const AdminRun r = admin("init " + quoted(work.string()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(work / "FIRMA"));
    const AdminRun dump = admin("dump FIRMA");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto records = lines(dump.out);
    ASSERT_EQ(records.size(), 1u);
    const auto firm = nlohmann::json::parse(records[0]);
    EXPECT_EQ(firm["FIR:PASSWORD"], "");
    EXPECT_EQ(firm["FIR:PASSWORD0"], "");

    // Running it again keeps the one record.
    EXPECT_EQ(admin("init " + quoted(work.string())).exitCode, 0);
    EXPECT_EQ(lines(admin("dump FIRMA").out).size(), 1u);
}

TEST_F(AdminTest, LayoutListsEveryTable)
{
    const AdminRun r = admin("layout");
    ASSERT_EQ(r.exitCode, 0);
    const auto l = lines(r.out);
    EXPECT_EQ(l.size(), allLayouts().size());
    EXPECT_EQ(l.front(), "ASSORT ASS: 119 4");
    EXPECT_NE(std::find(l.begin(), l.end(), "DDECRASE DDE: 488 4"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "ASCLIST ASC: 255 0"), l.end());
}

TEST_F(AdminTest, DumpAndLoadRoundTripCyrillicTextInKeyOrder)
{
    const std::string input = "{\"ASS:ASSID\":2,\"ASS:NAME\":\"Ёлочные игрушки\",\"ASS:GROUP\":\"Разное\","
                              "\"ASS:PRICE\":12.5,\"ASS:CALC2\":150}\n"
                              "\n"
                              "{\"ASS:ASSID\":1,\"ASS:NAME\":\"абрикосы сушёные\",\"ASS:PRICE1\":0.1}\n"
                              "{\"ASS:ASSID\":3,\"ASS:NAME\":\"Жёлудь\",\"ASS:STATE\":\"Фирма Рога&Рога\"}\n";
    const AdminRun load = admin("load ASSORT", input);
    ASSERT_EQ(load.exitCode, 0) << load.err;

    const AdminRun dump = admin("dump ASSORT ASS:KEY_NAME");
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto l = lines(dump.out);
    ASSERT_EQ(l.size(), 3u);
    std::vector<std::string> names;
    for (const auto& line : l)
        names.push_back(nlohmann::json::parse(line)["ASS:NAME"]);
    // Ё sorts after Е, so the key order is а…, Ё…, Ж…
    EXPECT_EQ(names, (std::vector<std::string>{"абрикосы сушёные", "Ёлочные игрушки", "Жёлудь"}));
    const auto first = nlohmann::ordered_json::parse(l[1]);
    EXPECT_EQ(first.begin().key(), "ASS:ASSID"); // fields in record order
    EXPECT_EQ(first["ASS:PRICE"], 12.5);
    EXPECT_EQ(first["ASS:CALC2"], 150);
    EXPECT_EQ(first["ASS:UNIT2"], "");
    EXPECT_EQ(nlohmann::json::parse(l[0])["ASS:PRICE1"], 0.1);

    // What was dumped loads into an empty year unchanged.
    const AdminRun reload = admin("--year 2009 load ASSORT", dump.out);
    ASSERT_EQ(reload.exitCode, 0) << reload.err;
    EXPECT_EQ(admin("--year 2009 dump ASSORT ASS:KEY_NAME").out, dump.out);
}

TEST_F(AdminTest, LoadIsAllOrNothingAndNamesTheBadLines)
{
    ASSERT_EQ(admin("load ASSORT", "{\"ASS:ASSID\":1,\"ASS:NAME\":\"Мука\"}\n").exitCode, 0);
    const std::string before = admin("dump ASSORT").out;

    const AdminRun bad = admin("load ASSORT", "{\"ASS:ASSID\":5,\"ASS:NAME\":\"Соль\"}\n"
                                         "{\"ASS:ASSID\":6,\"ASS:NAME\":\"Сахар\"\n"
                                         "{\"ASS:ASSID\":7,\"ASS:COLOUR\":\"красный\"}\n"
                                         "{\"ASS:ASSID\":8,\"ASS:NAME\":\"" + std::string(31, 'x') + "\"}\n"
                                         "{\"ASS:ASSID\":\"9\"}\n"
                                         "{\"ASS:CALC2\":70000}\n");
    EXPECT_EQ(bad.exitCode, 1);
    for (const char* line : {"line 2: malformed JSON", "line 3: unknown field ASS:COLOUR", "line 4: ASS:NAME",
                             "line 5: ASS:ASSID", "line 6: ASS:CALC2", "nothing added"})
        EXPECT_NE(bad.err.find(line), std::string::npos) << line << "\n" << bad.err;
    EXPECT_EQ(bad.err.find("line 1"), std::string::npos);

    // A duplicate in the unique key ASS:KEY_ASSID, even on the last line, adds nothing either.
    const AdminRun dup = admin("load ASSORT", "{\"ASS:ASSID\":5,\"ASS:NAME\":\"Соль\"}\n"
                                         "{\"ASS:ASSID\":1,\"ASS:NAME\":\"Снова мука\"}\n");
    EXPECT_EQ(dup.exitCode, 1);
    EXPECT_NE(dup.err.find("line 2: duplicate in unique key ASS:KEY_ASSID"), std::string::npos) << dup.err;
    EXPECT_EQ(admin("dump ASSORT").out, before);

    // Thirty Cyrillic letters fill STRING(30) exactly: one byte each in the stored code page.
    std::string thirty = "Ж";
    for (int i = 0; i < 29; ++i)
        thirty += "ж";
    EXPECT_EQ(admin("load ASSORT", "{\"ASS:ASSID\":9,\"ASS:NAME\":\"" + thirty + "\"}\n").exitCode, 0);
}

TEST_F(AdminTest, CheckFindsDamagedKeysAndAMismatchedLayoutStopsWithExitCodeThree)
{
    ASSERT_EQ(admin("load VINAP", "{\"VIN:NUMBER\":1,\"VIN:NAME\":\"Мука\"}\n").exitCode, 0);
    const AdminRun sound = admin("check");
    EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;

    rawSql(work / "DATA2008" / "VINAP.DAT", "DROP INDEX \"VINAP_KEY_HOST\"");
    const AdminRun damaged = admin("check");
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.out.find("VINAP DATA2008\\VINAP.DAT: "), std::string::npos) << damaged.out;

    // Re-indexing mends it.
    const AdminRun reindex = admin("reindex");
    EXPECT_EQ(reindex.exitCode, 0) << reindex.err;
    EXPECT_NE(reindex.err.find("Ждите... Идет переиндексация файла DATA2008\\VINAP.dat"), std::string::npos);
    EXPECT_EQ(admin("check").exitCode, 0);

    // A table file of another layout: message 1 on standard error, exit code 3.
    fs::remove(work / "DATA2008" / "NDS.DAT");
    fs::copy_file(work / "DATA2008" / "VINAP.DAT", work / "DATA2008" / "NDS.DAT");
    const AdminRun stop = admin("dump NDS");
    EXPECT_EQ(stop.exitCode, 3);
    EXPECT_NE(stop.err.find("Недопустимая структура файла: Файл DATA2008\\NDS.DAT не соответствует описанию."),
              std::string::npos)
        << stop.err;
    EXPECT_NE(stop.err.find("Недопустимая структура файла!"), std::string::npos);
}

TEST_F(AdminTest, ReindexNamesACyrillicDataPathInUtf8)
{
    // The settings file is Windows-1251, like everything the program stores.
    zolvar::test::writeFile(work / "ZOLVAR.INI", "[Path]\r\nDATAPATH=" + "Данные\\"_cp + "\r\n");
    const AdminRun r = admin("reindex");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_directory(work / "Данные" / "DATA2008"));
    EXPECT_EQ(r.out, "re-indexed Данные\\DATA2008\n");
}

TEST_F(AdminTest, UsageErrorsExitWithTwoAndBadNamesWithOne)
{
    EXPECT_EQ(admin("").exitCode, 2);
    EXPECT_EQ(admin("frobnicate").exitCode, 2);
    EXPECT_EQ(admin("dump").exitCode, 2);
    EXPECT_EQ(admin("--year 08 layout").exitCode, 2);
    EXPECT_EQ(admin("dump NOSUCH").exitCode, 1);
    EXPECT_EQ(admin("dump ASCLIST").exitCode, 1);
    EXPECT_EQ(admin("dump VINAP VIN:KEY_NONE").exitCode, 1);
}

} // namespace zolvar::store::test
