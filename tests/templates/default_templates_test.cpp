// The default templates: installing them, the copies in share/templates, and golden files of
// what each one prints over the test data (tests/data/templates/*.expected, UTF-8).
// Set ZOLVAR_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate change, then
// read the diff before committing it.

#include "template_fixture.h"

#include "templates/default_templates.h"
#include "templates/template_header.h"

#include <cstdlib>
#include <fstream>

namespace zolvar::templates::test {
namespace {

namespace fs = std::filesystem;

// Goes three levels up from this source file's path, past tests/templates, to the tree that holds
// tests and share. This needs __FILE__ to carry the full path.
fs::path sourceDir()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

// ZOLVAR_TEST_DATA, when set, takes the place of tests/data in the source tree.
fs::path testData()
{
    const char* env = std::getenv("ZOLVAR_TEST_DATA");
    return env ? fs::path(env) : sourceDir() / "tests" / "data";
}

TEST(DefaultTemplates, InstallWritesBothSetsAndKeepsFilesTheUserHas)
{
    zolvar::test::TempDir dir;
    InstallResult r = installDefaultTemplates(dir.path());
    EXPECT_EQ(r.error, "");
    // Seven templates in two sets give the 14 files of a first install into an empty folder.
    EXPECT_EQ(r.written, 14);
    const auto& all = defaultTemplates();
    ASSERT_EQ(all.size(), 7u);
    for (const DefaultTemplate& t : all) {
        for (const std::string set : {"TEMPLATE", "TEMPLAT1"}) {
            const std::string bytes = zolvar::test::readFile(dir / set / t.fileName);
            EXPECT_EQ(bytes, templateFileBytes(t, set));
            // Every template names itself in its header line and is not printed from it.
            const std::string header = bytes.substr(0, bytes.find('\r'));
            EXPECT_EQ(header[0], '.') << t.fileName;
            EXPECT_FALSE(parseTemplateHeader(header).title.empty()) << t.fileName;
            // TEMPLAT1 is for printers without the report font: plain characters only.
            if (set == "TEMPLAT1") {
                // None of these byte values may occur anywhere in the TEMPLAT1 copy.
                EXPECT_EQ(bytes.find_first_of("\x8A\x94\x92\xAF\x95\x90\x91\x89\xA7\xA3\x93\xA4"),
                          std::string::npos);
            }
        }
    }
    // After one file is edited, a second install writes nothing and keeps all 14, so the user's
    // "edited" content survives.
    zolvar::test::writeFile(dir / "TEMPLATE" / "factou01.txt", "edited");
    r = installDefaultTemplates(dir.path());
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(r.kept, 14);
    EXPECT_EQ(zolvar::test::readFile(dir / "TEMPLATE" / "factou01.txt"), "edited");
}

// Compares the copies kept under share/templates with the bytes the install writes, so a change to
// one must be carried into the other.
TEST(DefaultTemplates, ShareFolderHoldsTheInstalledFiles)
{
    for (const DefaultTemplate& t : defaultTemplates())
        for (const std::string set : {"TEMPLATE", "TEMPLAT1"})
            EXPECT_EQ(zolvar::test::readFile(sourceDir() / "share" / "templates" / set / t.fileName),
                      templateFileBytes(t, set))
                << set << "/" << t.fileName << ": share/templates is out of step with default_templates.cpp";
}

TEST(TemplateHeader, FontSizeLandscapeAndTitle)
{
    struct Case {
        const char* line;
        int size;
        bool landscape;
        const char* title;
    };
    // From the cases: sizes 03 and 20 fall back to 10, and a landscape flag other than 1 means
    // portrait. A line not starting with "." has size 0 and takes its title from the sixth
    // character on. An empty line gives all defaults.
    const Case cases[] = {
        {".    FONT12 1 Накладная", 12, true, "Накладная"},
        {".    FONT03 0 Мелко", 10, false, "Мелко"},
        {".    FONT20 2 Крупно", 10, false, "Крупно"},
        {"12345Просто заголовок", 0, false, "Просто заголовок"},
        {"", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TemplateHeader h = parseTemplateHeader(fromUtf8(c.line));
        EXPECT_EQ(h.fontSize, c.size);
        EXPECT_EQ(h.landscape, c.landscape);
        EXPECT_EQ(toUtf8(h.title), c.title);
    }
}

// Prints the default templates over the test data. The firm's bank details and phone are set so
// that the fields for them have values.
class Golden : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        loadData();
        installDefaultTemplates(dir.path());
        ctx.firm.STRINGVAR1.setUtf8("ПАО \"Тверьбанк\"");
        ctx.firm.STRINGV1.setUtf8("40702810000000000001");
        ctx.firm.STRINGV2.setUtf8("30101810000000000701");
        ctx.firm.STRINGV3.setUtf8("042809701");
        ctx.firm.TPHONE.setUtf8("55-66-77");
    }

    // Prints `file` from the set's folder in `mode`, ends each line with "\n", and compares the
    // text byte for byte with tests/data/templates/GOLDEN.expected.
    void check(const std::string& set, const std::string& file, int mode, const std::string& golden)
    {
        ctx.templateDir = dir / set;
        const Lines lines = print(file, mode);
        EXPECT_EQ(lastResult, PrintResult::Printed);
        std::string actual;
        for (const std::string& l : lines)
            actual += l + "\n";
        const fs::path expectedFile = testData() / "templates" / (golden + ".expected");
        // With ZOLVAR_UPDATE_GOLDEN set, the golden file is rewritten from this print and the
        // comparison is skipped.
        if (std::getenv("ZOLVAR_UPDATE_GOLDEN")) {
            // The temporary stream is written and closed by the end of this statement.
            std::ofstream(expectedFile, std::ios::binary) << actual;
            return;
        }
        EXPECT_EQ(actual, zolvar::test::readFile(expectedFile)) << expectedFile;
    }
    using Lines = std::vector<std::string>;
};

TEST_F(Golden, SalesInvoiceInBothSets)
{
    setSales(salesDoc(1, day(5, 3), 1, 1234.5, "15", 1000));
    check("TEMPLATE", "factou01.txt", 0, "TEMPLATE_factou01");
    // With courierNew false, the same TEMPLATE file gives the report-font golden. It is set back
    // to true before the TEMPLAT1 print.
    ctx.courierNew = false;
    setSales(salesDoc(1, day(5, 3), 1, 1234.5, "15", 1000));
    check("TEMPLATE", "factou01.txt", 0, "TEMPLATE_factou01_report_font");
    ctx.courierNew = true;
    setSales(salesDoc(1, day(5, 3), 1, 1234.5, "15", 1000));
    check("TEMPLAT1", "factou01.txt", 0, "TEMPLAT1_factou01");
}

TEST_F(Golden, SalesAndReceiptRegisters)
{
    setSales(salesDoc(1, day(5, 3), 1, 1234.5, "15", 1000));
    check("TEMPLATE", "factou50.txt", 2, "TEMPLATE_factou50_mode2");
    store::IINCRASE r;
    r.DOCID = 1;
    r.DATE = day(4, 3);
    r.DATE_RET = day(5, 3);
    r.PRV_IDX = 2;
    r.SUMMA = 240;
    r.DOCNUMBER.setUtf8("П-1");
    // The same receipt is set again before each of its two prints.
    setReceipt(r);
    check("TEMPLATE", "factin01.txt", 0, "TEMPLATE_factin01");
    setReceipt(r);
    check("TEMPLATE", "factin50.txt", 2, "TEMPLATE_factin50_mode2");
}

TEST_F(Golden, CashOrdersAndMoneyList)
{
    store::KASSA in = movement(4, day(5, 3), "ООО \"Ромашка\"", 0, 1500.5);
    in.NAME1.setUtf8("Оплата товара");
    in.PRV_IDX = 1;
    in.PERCENT = 20;
    setKassa(in);
    check("TEMPLATE", "kassai01.txt", 0, "TEMPLATE_kassai01");
    store::KASSA out = movement(5, day(5, 3), "Банк", 300, 0);
    out.DESCRIPTOR.setUtf8("паспорт 28 00 123456");
    setKassa(out);
    check("TEMPLATE", "kassao01.txt", 0, "TEMPLATE_kassao01");
    setKassa(in);
    check("TEMPLATE", "kassal50.txt", 1, "TEMPLATE_kassal50_mode1");
}

} // namespace
} // namespace zolvar::templates::test
