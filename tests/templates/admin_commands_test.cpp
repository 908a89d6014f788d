// The "words" and "print" commands of zolvar-admin, called the way the tool calls them.

#include "template_fixture.h"

#include "templates/admin_commands.h"
#include "templates/default_templates.h"
#include "templates/print_settings.h"

#include <sstream>
#include <sys/wait.h>

namespace zolvar::templates::test {
namespace {

// What a command returned and what it wrote to each of its two streams.
struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs the words command in-process, with string streams in place of the tool's standard output
// and error.
Outcome words(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    const int code = runWordsCommand(args, out, err);
    return {code, out.str(), err.str()};
}

TEST(WordsCommand, WritesTheAmountInWords)
{
    EXPECT_EQ(words({"1234.56"}).out, "Одна тысяча  двести тридцать четыре рубля 56 копеек\n");
    // With "--lang 2" the amount comes out in Ukrainian words, with the hryvnia as currency.
    EXPECT_EQ(words({"21", "--lang", "2"}).out, "Двадцять одна гривня\n");
    // "--no-currency" leaves out both currency and kopecks, and a comma is accepted as the decimal
    // point, so 12,7 prints only "Двенадцать".
    EXPECT_EQ(words({"--no-currency", "12,7"}).out, "Двенадцать\n");
    // Each call is refused with code 2, nothing on the output and a message on the error stream:
    // no argument, a non-number, two amounts, or language 3.
    for (const auto& bad :
         std::vector<std::vector<std::string>>{{}, {"abc"}, {"1", "2"}, {"1", "--lang", "3"}}) {
        const Outcome r = words(bad);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
}

TEST(WordsCommand, TheAdminToolRunsIt)
{
    zolvar::test::TempDir io;
    // The tool's path and the output file are wrapped in single quotes so that blanks in them
    // survive the shell. The tool's output is redirected to a file and read back.
    const std::string cmd = std::string("'") + ZOLVAR_ADMIN_PATH + "' words 1234.56 > '" + (io / "out").string() + "'";
    const int status = std::system(cmd.c_str());
    // system() returns a wait status, and its exit code means something only when the tool exited
    // normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(zolvar::test::readFile(io / "out"), "Одна тысяча  двести тридцать четыре рубля 56 копеек\n");
}

class PrintCommand : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        loadData();
        // The default templates are installed into the fixture's folder, so factou01.txt and
        // kassal50.txt are there to print.
        installDefaultTemplates(dir.path());
    }
    Outcome print(const std::vector<std::string>& args)
    {
        std::ostringstream out, err;
        // Runs the print command over the fixture's open store rather than a separate process.
        const int code = runPrintCommand(*store, args, out, err);
        return {code, out.str(), err.str()};
    }
};

TEST_F(PrintCommand, PrintsTheSalesInvoiceOfTheGivenDocument)
{
    const Outcome r = print({"factou01.txt", "--id", "1", "--date", "05.03.2008"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(
                  "│   1│Сахар                         │кг   │     10.00│       50.00│         416.67│ 20.00│"
                  "          83.33│         500.00│\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(
                  "│                                  Итого: │     15.00│            │        1084.39│      │"
                  "         150.11│        1234.50│\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("Всего отпущено на сумму: Одна тысяча  двести тридцать четыре рубля 50 копеек\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find(" \n"), std::string::npos); // no trailing blanks
}

TEST_F(PrintCommand, MoneyListOfTheAccountAndDate)
{
    const Outcome r =
        print({"kassal50.txt", "--id", "4", "--mode", "1", "--date", "05.03.2008", "--account", "1"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Сальдо на начало:          800.00\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("│05.03.2008│104     │ООО \"Ромашка\""), std::string::npos);
}

TEST_F(PrintCommand, ContextComesFromTheSettingsFileAndTheFirmRecord)
{
    // The settings text is converted with fromUtf8 before it is written, and the currency is read
    // back through toUtf8 below. OTHERTEMPL=1 is the setting that goes with templateDir becoming
    // TEMPLAT1.
    zolvar::test::writeFile(dir / "ZOLVAR.INI",
                            fromUtf8("[Other]\nLanguage=2\nPRC_A=14\nPRC_B=3\nCLC_A=8\nCLC_B=0\n"
                                     "BASE_VNAME=Грн.\nNDS=20\nXpos=70\nWidth=50\nOTHERTEMPL=1\n"));
    store::FIRMA firm;
    firm.NAME.setUtf8("ООО Тест");
    firm.STRINGV8 = "     11";
    add(firm);
    store->loadSettings(); // the template set is read with the other start-up settings

    const PrintContext c = printContextFromStore(*store);
    EXPECT_EQ(c.language, Language::Ukrainian);
    EXPECT_EQ(c.pricePicture, "@n-_14.3");
    EXPECT_EQ(c.quantityPicture, "@n-_8.0");
    EXPECT_EQ(toUtf8(c.baseCurrency), "Грн.");
    EXPECT_EQ(c.defaultVat, 20);
    EXPECT_EQ(c.xpos, 5);    // a margin above 50 is taken as 5
    EXPECT_EQ(c.width, 190); // a width below 100 is taken as 190
    EXPECT_EQ(c.height, 270);
    EXPECT_TRUE(c.courierNew);
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(c.firm.NAME.utf8(), "ООО Тест");
    EXPECT_EQ(c.templateDir, dir / "TEMPLAT1");
    EXPECT_EQ(c.profilePath, dir / "TEMPLATE.INI");
    EXPECT_EQ(runtime::yearOf(c.workDate), 2008);
}

TEST_F(PrintCommand, MissingTemplateOrRecordAndBadArguments)
{
    // A record id that is not in DDECRASE fails with code 1, and the reason goes to the error
    // stream.
    Outcome r = print({"factou01.txt", "--id", "42"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("DDECRASE has no record 42"), std::string::npos);

    // A missing template also gives code 1, but its message goes to the fixture's sink as a shown
    // message, not to the error stream.
    r = print({"factou77.txt", "--id", "1"});
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_NE(sink.shown()[0].text.find("Нет файла-шаблона:"), std::string::npos);

    // Each malformed call gives code 2 and the usage text. This includes an impossible date and an
    // unknown mode as well as wrong argument counts.
    for (const auto& bad : std::vector<std::vector<std::string>>{{},
                                                                 {"factou01.txt", "--id", "x"},
                                                                 {"factou01.txt", "--date", "31.02.2008"},
                                                                 {"a", "b"},
                                                                 {"factou01.txt", "--mode", "9"}}) {
        r = print(bad);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("usage: print FILE"), std::string::npos);
    }
}

} // namespace
} // namespace zolvar::templates::test
