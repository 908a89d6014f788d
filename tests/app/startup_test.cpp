// Start-up and login: who gets in with which exit code, what the start window checks, and
// what a login leaves in the working directory.

#include "app_fixture.h"

#include "app/product.h"

#include <filesystem>

namespace zolvar::app::test {

namespace fs = std::filesystem;
using Kind = StartAnswer::Kind;

// Drives the login through the AppTest fixture. Each test shapes the working directory and the
// settings file, scripts the start window's answers and the sink's buttons, and runs login. It
// then checks the exit code, the messages shown, the views the prompt recorded, and what the store
// and profile hold afterwards. In these tests the prompt records one view for each answer it gives
// back. LoginCase is one row of the table-driven test.
struct LoginCase {
    const char* name;
    // The chief password given to makeFirm; with both passwords empty, an empty answer logs in as
    // chief.
    std::string chief;
    // The storekeeper password; one row shows it is refused when no chief password is set.
    std::string storekeeper;
    StartAnswer answer;
    int exitCode;
    // Compared only when exitCode is ExitNormal, like year.
    AccessLevel access;
    // 0 marks a failing row, where the year is never compared.
    int year;
    // In these rows the password field is hidden only when neither password is set.
    bool passwordShown;
};

TEST_F(AppTest, LoginDecidesAccessLevelYearAndExitCode)
{
    // continueWith without a year gives 2026. Only the chief may pick another year, while the
    // storekeeper stays in 2026 even after asking for 2024. Trailing blanks are ignored, but
    // letter case is not.
    const LoginCase cases[] = {
        {"no passwords: chief", "", "", continueWith(""), ExitNormal, AccessLevel::Chief, 2026, false},
        {"chief in another year", "boss", "", continueWith("boss", 2024), ExitNormal, AccessLevel::Chief, 2024, true},
        {"chief, blanks typed after", "boss", "kl", continueWith("boss  "), ExitNormal, AccessLevel::Chief, 2026, true},
        {"storekeeper stays in today's year", "boss", "kl", continueWith("kl", 2024), ExitNormal,
         AccessLevel::Storekeeper, 2026, true},
        {"letter case counts", "boss", "kl", continueWith("Boss"), ExitNoLogin, AccessLevel::Chief, 0, true},
        {"wrong password", "boss", "kl", continueWith("x"), ExitNoLogin, AccessLevel::Chief, 0, true},
        {"storekeeper alone never logs in", "", "kl", continueWith("kl"), ExitNoLogin, AccessLevel::Chief, 0, true},
        {"Выход", "boss", "kl", answer(Kind::Exit), ExitByUser, AccessLevel::Chief, 0, true},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new directory, so no firm or settings of an earlier row carry
        // over.
        freshDirectory();
        makeFirm(c.chief, c.storekeeper);
        EXPECT_EQ(login({c.answer}), c.exitCode);
        // Failures too are decided silently: only the exit code tells them apart.
        EXPECT_TRUE(sink.shown().empty()) << "a login decision shows no message";
        ASSERT_EQ(prompt->views.size(), 1u);
        EXPECT_EQ(prompt->views[0].passwordVisible, c.passwordShown);
        EXPECT_EQ(prompt->views[0].titleUtf8, kProductTitle + " [V" + kVersion + "]");
        EXPECT_EQ(prompt->closed, 1);
        if (c.exitCode == ExitNormal) {
            EXPECT_EQ(ctx.access, c.access);
            EXPECT_EQ(ctx.year, c.year);
            // The store's year must follow the context's year.
            EXPECT_EQ(store->year(), c.year);
        }
    }
}

TEST_F(AppTest, MissingFirmRecordEndsWithCodeTwoAndAMessage)
{
    // With no firm record the login exits with ExitNoLogin and one error message before the window
    // is ever shown; the firm table is still created, and the search for it ignores letter case.
    EXPECT_EQ(login({continueWith("")}), ExitNoLogin);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
    EXPECT_TRUE(prompt->views.empty()) << "the start window never asks";
    EXPECT_TRUE(platform::findNoCase(dir(), "FIRMA")) << "a missing firm table is created";
}

TEST_F(AppTest, UnwritableSettingsFileEndsWithCodeSeven)
{
    makeFirm("", "");
    // A directory where the settings file should be cannot be written as a file, which must give
    // ExitSettingsReadOnly.
    fs::create_directory(dir() / "ZOLVAR.INI"); // a directory where the file should be: never writable
    EXPECT_EQ(login({continueWith("")}), ExitSettingsReadOnly);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
}

TEST_F(AppTest, LoginWritesFileNamesAndTheWriteTestValue)
{
    makeFirm("", "");
    ASSERT_EQ(login({continueWith("", 2025)}), ExitNormal);
    auto& profile = store->profile();
    // File names point into the year folder with backslashes, and the LSTTYPES key maps to
    // LISTTYPE.DAT, so keys and file names differ.
    EXPECT_EQ(profile.read("FileNames", "ASSORT"), "DATA2025\\ASSORT.DAT");
    EXPECT_EQ(profile.read("FileNames", "LSTTYPES"), "DATA2025\\LISTTYPE.DAT");
    EXPECT_EQ(profile.read("Other", "WRITETEST"), "1234567890");
    EXPECT_TRUE(profile.contains("Path", "DATAPATH")) << "a fresh installation has all three sections after login";
    EXPECT_EQ(store->templateSet(), "TEMPLATE");
}

TEST_F(AppTest, EnvironmentFileOfTheChosenTemplateSetReplacesZolvarEnv)
{
    makeFirm("", "");
    // The sources are written in differing letter case, and both must still be found.
    zolvar::test::writeFile(dir() / "zolvar.env", "old");
    zolvar::test::writeFile(dir() / "ZOLVAR0.ENV", "set 0");
    zolvar::test::writeFile(dir() / "zolvar1.env", "set 1");

    StartAnswer other = continueWith("");
    other.otherTemplates = true;
    ASSERT_EQ(login({other}), ExitNormal);
    EXPECT_EQ(zolvar::test::readFile(dir() / "zolvar.env"), "set 1");
    // Choosing the other templates copies zolvar1.env over zolvar.env and switches the set to
    // TEMPLAT1.
    EXPECT_EQ(store->templateSet(), "TEMPLAT1");

    ASSERT_EQ(login({continueWith("")}), ExitNormal);
    // A later login without the choice copies set 0 back.
    EXPECT_EQ(zolvar::test::readFile(dir() / "zolvar.env"), "set 0");

    fs::remove(dir() / "ZOLVAR0.ENV");
    ASSERT_EQ(login({continueWith("")}), ExitNormal);
    // With the source removed, zolvar.env keeps its last copy and no message is shown.
    EXPECT_EQ(zolvar::test::readFile(dir() / "zolvar.env"), "set 0") << "a missing source changes nothing";
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(AppTest, DataPathGetsItsBackslashAndUnusableDrivesAreRefused)
{
    makeFirm("", "");
    fs::create_directory(dir() / "disk_d");
    // The Drives section maps D to a real folder, so a D: path can be checked on the host.
    zolvar::test::writeFile(dir() / "ZOLVAR.INI", "[Drives]\r\nD=" + (dir() / "disk_d").string() + "\r\n");

    // Each DataPathEntered answer redisplays the window with the path as accepted, and only the
    // last answer logs in.
    ASSERT_EQ(login({answer(Kind::DataPathEntered, "", 0, "D:\\DATA"), answer(Kind::DataPathEntered, "", 0, "ZV"),
                     answer(Kind::DataPathEntered, "", 0, "Q:\\OLD"), continueWith("")}),
              ExitNormal);
    ASSERT_EQ(prompt->views.size(), 4u);
    EXPECT_EQ(prompt->views[1].dataPath, "D:\\DATA\\") << "a fixed drive is accepted";
    EXPECT_EQ(prompt->views[2].dataPath, "ZV\\") << "a path without a drive letter is not checked";
    EXPECT_EQ(prompt->views[3].dataPath, "") << "an unmapped drive does not exist";
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].text, "|Ошибка диска|Q:\\OLD\\ - не существует");
    EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
    // The refused path leaves DATAPATH stored as empty rather than absent, because the "unset"
    // default is not returned.
    EXPECT_EQ(store->profile().read("Path", "DATAPATH", "unset"), "");
}

// A server's connection URI is a data path too: kept whole however long (a cut one would name
// another database), and no folder or drive check.
TEST_F(AppTest, ServerUriIsTakenAsTheDataPathWhole)
{
    makeFirm("", "");
    // Both URIs are long and have no drive or folder to check, so only keeping them whole makes
    // these expectations hold.
    const std::string stored = "postgresql:///zolvar_old?host=/var/run/postgresql";
    const std::string uri = "postgresql:///zolvar_shop?host=/var/run/postgresql";
    zolvar::test::writeFile(dir() / "ZOLVAR.INI", "[Path]\r\nDATAPATH=" + stored + "\r\n");
    ASSERT_EQ(login({answer(Kind::DataPathEntered, "", 0, uri), continueWith("")}), ExitNormal);
    ASSERT_EQ(prompt->views.size(), 2u);
    EXPECT_EQ(prompt->views[0].dataPath, stored);
    EXPECT_EQ(prompt->views[1].dataPath, uri);
    EXPECT_TRUE(sink.shown().empty()) << sink.shown()[0].text;
    EXPECT_EQ(store->profile().read("Path", "DATAPATH"), uri);
    // Table names become the URI, a '#', and the year folder with forward slashes.
    EXPECT_EQ(store->profile().read("FileNames", "SKLAD"), uri + "#DATA2026/SKLAD.DAT");
}

TEST_F(AppTest, StoredPathOnAMissingDriveIsClearedWhenTheWindowOpens)
{
    makeFirm("", "");
    // E has no Drives mapping, so it counts as missing.
    zolvar::test::writeFile(dir() / "ZOLVAR.INI", "[Path]\r\nDATAPATH=E:\\ZV\\\r\n");
    ASSERT_EQ(login({continueWith("")}), ExitNormal);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].text, "|Ошибка диска|E:\\ZV\\ - не существует");
    EXPECT_EQ(prompt->views[0].dataPath, "");
    // With the path cleared, file names fall back to the year folder in the working directory.
    EXPECT_EQ(store->profile().read("FileNames", "SKLAD"), "DATA2026\\SKLAD.DAT");
}

TEST_F(AppTest, OlderInstallationIsOfferedOnlyWithoutThisYearsData)
{
    makeFirm("", "");
    for (const char* f : {"vinap.dat", "decrase.dat", "incrase.dat"}) {
        // create_directories does nothing once the folder exists, so calling it on each pass is
        // harmless.
        fs::create_directories(dir() / "Tavker" / "data2026");
        zolvar::test::writeFile(dir() / "Tavker" / "data2026" / f, "");
    }
    // Refusing the transfer still lets the login succeed.
    sink.script({store::Button::No});
    ASSERT_EQ(login({continueWith("")}), ExitNormal);
    ASSERT_EQ(sink.shown().size(), 1u);
    const store::Message& q = sink.shown()[0];
    EXPECT_EQ(q.text, "|На диске обнаружены данные программы|\"Тавкер\", переносить эти данные в|программу " +
                          kProductTitle + " ?");
    EXPECT_EQ(q.caption, "Выбор");
    EXPECT_EQ(q.defaultButton, store::Button::Yes);
    EXPECT_EQ(q.icon, store::Icon::Exclamation);

    // The login created DATA2026 only lazily; this year's nkassa.dat ends the offers.
    fs::create_directories(dir() / "DATA2026");
    // One empty NKASSA.DAT in this year's folder is enough to stop the offer.
    zolvar::test::writeFile(dir() / "DATA2026" / "NKASSA.DAT", "");
    sink.clear();
    ASSERT_EQ(login({continueWith("")}), ExitNormal);
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(AppTest, IndexAsksFirstAndTheWindowStays)
{
    makeFirm("", "");
    sink.script({store::Button::No});
    // No to the warning skips the rebuild, and the window is shown again for the login answer.
    ASSERT_EQ(login({answer(Kind::Reindex, "", 2026), continueWith("")}), ExitNormal);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].caption, "Предупреждение");
    EXPECT_EQ(prompt->views.size(), 2u);

    // Yes rebuilds, says so when it is done, and the window comes back for the login.
    sink.clear();
    sink.script({store::Button::Yes});
    ASSERT_EQ(login({answer(Kind::Reindex, "", 2026), continueWith("")}), ExitNormal);
    // Yes adds the completion message after the warning, so two messages are shown.
    ASSERT_EQ(sink.shown().size(), 2u);
    EXPECT_EQ(sink.shown()[1].caption, "Индексация");
    EXPECT_EQ(sink.shown()[1].text, "|Индексация базы данных завершена.");
    EXPECT_EQ(prompt->views.size(), 2u);
}

TEST_F(AppTest, ContextSettingsAreReadAndGeometryCorrected)
{
    makeFirm("", "");
    // The stored values expected for Xpos, Width and Height are 5, 190 and 270, the same values
    // setNormalValues gives, while Ypos 50 is kept. PRC_A and PRC_B form the price picture, and
    // the quantity picture keeps its default. A blank BASE_VNAME gives "Руб.", and OTHERTEMPL=1
    // ticks otherTemplates on the first view.
    zolvar::test::writeFile(dir() / "ZOLVAR.INI",
                            "[Other]\r\nXpos=60\r\nYpos=50\r\nWidth=80\r\nHeight=99\r\nPRC_A=14\r\nPRC_B=3\r\n"
                            "BASE_VNAME=\r\nNDS=20.5\r\nLanguage=2\r\nOTHERTEMPL=1\r\n");
    ASSERT_EQ(login({continueWith("")}), ExitNormal);
    EXPECT_EQ(ctx.xpos, 5);
    EXPECT_EQ(ctx.ypos, 50);
    EXPECT_EQ(ctx.width, 190);
    EXPECT_EQ(ctx.height, 270);
    EXPECT_EQ(ctx.pricePicture, "@n-_14.3");
    EXPECT_EQ(ctx.quantityPicture, "@n-_10.2");
    EXPECT_EQ(ctx.baseCurrencyName, "Руб."_cp);
    EXPECT_DOUBLE_EQ(ctx.nds, 20.5);
    EXPECT_EQ(ctx.language, 2);
    EXPECT_TRUE(prompt->views[0].otherTemplates);
}

} // namespace zolvar::app::test
