// The template list kept in step with the template files.

#include "platform/codepage.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "templates/template_list.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace zolvar;
namespace fs = std::filesystem;
namespace isam = platform::isam;
using platform::cp1251::operator""_cp;

namespace {

// Each test gets a fresh folder with an empty TEMPLATE subfolder and a data store set to year
// 2026.
class TemplateList : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir / "TEMPLATE");
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
    }
    // Writes a template whose first line is the given header, converted to the code page, followed
    // by CRLF and one body line.
    void file(const std::string& name, const std::string& headerUtf8)
    {
        zolvar::test::writeFile(dir / "TEMPLATE" / name, platform::cp1251::fromUtf8(headerUtf8) + "\r\nтело\r\n"_cp);
    }
    /** type/number -> record */
    std::map<std::string, store::TEMPLST> listed()
    {
        // Reads every TEMPLST record into a map keyed by TYPE plus NUMBER without leading zeros,
        // so factou01.txt becomes "factou1". Both kassai03 and kassao03 map to "kassa3".
        std::map<std::string, store::TEMPLST> out;
        auto& t = store->table<store::TEMPLST>();
        store::TEMPLST r;
        // Sets the cursor before the first record, so the loop walks the table from its start.
        t.file().setBefore(-1);
        while (t.file().next(&r) == isam::NoError)
            out[std::string(r.TYPE.view()) + std::to_string(r.NUMBER)] = r;
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
};

} // namespace

TEST_F(TemplateList, OneRecordPerTemplateFileWithTheHeadersTitleFontAndOrientation)
{
    // Eight files but four records. factou1x has no number, and letter01 and notes are not a known
    // kind. The two kassa files share one record, so the returned count is the number of records
    // in the list, not the number of files.
    file("factou01.txt", "     FONT12 1 Счёт-фактура");
    file("factou02.txt", "     FONT03 0 Мелкий");
    file("FACTIN05.TXT", "     Приходная накладная");
    file("kassai03.txt", "     Приходный ордер");
    file("kassao03.txt", "     Расходный ордер");
    file("factou1x.txt", "     не номер");
    file("letter01.txt", "     не вид");
    file("notes.txt", "     коротко");
    ASSERT_EQ(templates::RebuildTemplateList(*store, "Create"), 4);
    auto l = listed();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l["factou1"].NAME.view(), "Счёт-фактура"_cp);
    // "FONT12 1" in the header gives font 12 and album 1. The rest of the header becomes the name.
    EXPECT_EQ(l["factou1"].FONTNUMBER, 12);
    EXPECT_EQ(l["factou1"].ALBUM, 1);
    EXPECT_EQ(l["factou2"].FONTNUMBER, 10); // below 6
    EXPECT_EQ(l["factin5"].NAME.view(), "Приходная накладная"_cp);
    // A header without FONT gives font 0.
    EXPECT_EQ(l["factin5"].FONTNUMBER, 0);
    // kassai03 and kassao03 share one record; the file read later (in name order) decides it.
    EXPECT_EQ(l["kassa3"].NAME.view(), "Расходный ордер"_cp);

    // Create again: a removed file leaves the list, a changed header refreshes it.
    fs::remove(dir / "TEMPLATE" / "factou02.txt");
    file("factou01.txt", "     Новое имя");
    // factou02 is gone, which leaves factou01, factin05 and the kassa pair: 3 records.
    ASSERT_EQ(templates::RebuildTemplateList(*store, "Create"), 3);
    l = listed();
    EXPECT_EQ(l.count("factou2"), 0u);
    EXPECT_EQ(l["factou1"].NAME.view(), "Новое имя"_cp);
    // The new header has no FONT part, so the album flag drops back to 0.
    EXPECT_EQ(l["factou1"].ALBUM, 0);
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(TemplateList, AFileThatCannotBeOpenedStopsTheRebuildAndLeavesTheOldList)
{
    file("factou01.txt", "     Первый");
    ASSERT_EQ(templates::RebuildTemplateList(*store, "Create"), 1);
    // The link points at a missing file, so the name appears in the folder but cannot be opened.
    fs::create_symlink(dir / "TEMPLATE" / "gone.txt", dir / "TEMPLATE" / "factou07.txt");
    EXPECT_EQ(templates::RebuildTemplateList(*store, "Create"), -1);
    ASSERT_EQ(sink.shown().size(), 1u);
    // rfind at position 0 checks that the message starts with the prefix.
    EXPECT_EQ(sink.shown()[0].text.rfind("Нет файла ", 0), 0u) << sink.shown()[0].text;
    EXPECT_NE(sink.shown()[0].text.find("factou07.txt"), std::string::npos);
    EXPECT_EQ(sink.shown()[0].caption, "Ошибка   2"); // the code under "n3"
    EXPECT_EQ(listed().size(), 1u); // the old list, whole
}
