// The note search of the sales list: which headers get the search mark, that only changed
// headers are written, and that a pass given up half-way leaves the previous marks whole.

#include "documents/note_search.h"
#include "platform/codepage.h"
#include "store/data_store.h"
#include "support/admin_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zolvar;
using platform::cp1251::operator""_cp;
namespace isam = platform::isam;

namespace {

class NoteSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
    }

    void header(std::int32_t docId, std::int32_t date, const std::string& noteUtf8, const char* cod = "")
    {
        auto& t = store->open<store::DDECRASE>();
        t.clearBuffer();
        t.rec().DOCID = docId;
        t.rec().DATE = date;
        t.rec().DOCNUMBER = std::to_string(docId);
        t.rec().DESCRIPTOR = platform::cp1251::fromUtf8(noteUtf8);
        t.rec().COD = cod;
        ASSERT_EQ(t.file().add(t.buffer()), isam::NoError);
    }

    /** Run the whole pass (as zolvar-admin and the progress window do, 50 records a step). */
    std::int64_t search(const std::string& textUtf8)
    {
        documents::NoteSearchPass pass(*store, platform::cp1251::fromUtf8(textUtf8));
        runtime::runPass(pass, documents::kNoteSearchRecordsPerTick);
        EXPECT_TRUE(pass.succeeded());
        return pass.written();
    }

    std::vector<std::int32_t> marked()
    {
        std::vector<std::int32_t> ids;
        int error = -1;
        for (const auto& h : documents::markedHeaders(*store, &error))
            ids.push_back(h.docId);
        EXPECT_EQ(error, isam::NoError);
        return ids;
    }

    /** The raw COD of a header (a blank one is a single blank, padded). */
    std::string cod(std::int32_t docId)
    {
        auto& f = store->open<store::DDECRASE>().file();
        store::DDECRASE h;
        f.clearRecord(&h);
        h.DOCID = docId;
        EXPECT_EQ(f.get(store::DDECRASE::layout().keyIndex("KEY_DOCID"), &h), isam::NoError);
        return std::string(h.COD.view());
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
};

} // namespace

TEST_F(NoteSearch, MatchingTrimsBothSidesAndIgnoresLetterCase)
{
    struct Case {
        const char* note;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"Молоко для кафе", "молоко", true},    {"молоко", "МОЛОКО", true},
        {"Молоко", "  олок  ", true},           {"Ёлки зелёные", "ёлки", true},
        {"Milk and bread", "AND b", true},      {"Молоко", "кефир", false},
        {"  Мол око", "молоко", false},         {"", "молоко", false},
        {"Хлеб", "", true},                     {"", "   ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(documents::noteMatches(platform::cp1251::fromUtf8(c.note), platform::cp1251::fromUtf8(c.text)),
                  c.found)
            << c.note << " / " << c.text;
    EXPECT_TRUE(documents::keepsPreviousMarks(" + "));
    EXPECT_FALSE(documents::keepsPreviousMarks("++"));
}

TEST_F(NoteSearch, MarksTheMatchingHeadersAndWritesOnlyTheChangedOnes)
{
    header(1, 300, "Молоко, сыр");
    header(2, 100, "хлеб");
    header(3, 200, "  МОЛОКО  ", "+");  // already marked: not written again
    header(4, 400, "кефир", "+");       // marked by the last search: cleared
    header(5, 500, "кефир", "old");     // a stray code is not a blank: written
    EXPECT_EQ(search("молоко"), 3);
    EXPECT_EQ(marked(), (std::vector<std::int32_t>{3, 1})); // in date order
    EXPECT_EQ(cod(4), "");
    EXPECT_EQ(cod(5), "");

    // The same search again finds nothing to change.
    EXPECT_EQ(search(" Молоко "), 0);
    EXPECT_EQ(marked(), (std::vector<std::int32_t>{3, 1}));

    // A text found in no note clears every mark: the search tab is empty.
    EXPECT_EQ(search("творог"), 2);
    EXPECT_TRUE(marked().empty());
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(NoteSearch, APassGivenUpHalfWayKeepsThePreviousMarksWhole)
{
    for (int i = 1; i <= 120; ++i)
        header(i, i, i % 2 ? "молоко" : "хлеб", i % 2 ? "" : "+");
    const std::vector<std::int32_t> before = marked();
    ASSERT_EQ(before.size(), 60u);
    {
        documents::NoteSearchPass pass(*store, "молоко"_cp);
        const auto p = pass.step(50);
        ASSERT_FALSE(p.done);
        EXPECT_EQ(pass.progressText(), "молоко"); // the note of the first header of the tick
        EXPECT_EQ(pass.written(), 50);
        // The pass object goes before its end, as when the program dies: nothing of it stays.
    }
    EXPECT_EQ(marked(), before);
    {
        documents::NoteSearchPass pass(*store, "молоко"_cp);
        pass.step(70);
        pass.cancel();
        EXPECT_TRUE(pass.step(50).done);
        EXPECT_FALSE(pass.succeeded());
    }
    EXPECT_EQ(marked(), before);
    EXPECT_EQ(search("молоко"), 120);
    EXPECT_EQ(marked().size(), 60u);
    EXPECT_EQ(marked().front(), 1);
}

TEST(NoteSearchAdmin, MarksAndListsTheFoundSalesAndKeepsThemForPlus)
{
    zolvar::test::TempDir root, io;
    const auto work = root.path() / "work";
    auto admin = [&](const std::string& args, const std::string& input = {}) {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, "--year 2026 " + args, input, io.path());
    };
    ASSERT_EQ(zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, root.path(), "init " + zolvar::test::shellQuoted(work.string()),
                                     {}, io.path())
                  .exitCode,
              0);
    auto r = admin("load DDECRASE",
                   "{\"DDE:DOCID\":7,\"DDE:DATE\":2,\"DDE:DOCNUMBER\":\"С-7\",\"DDE:DESCRIPTOR\":\"Молоко в кафе\"}\n"
                   "{\"DDE:DOCID\":8,\"DDE:DATE\":1,\"DDE:DOCNUMBER\":\"С-8\",\"DDE:DESCRIPTOR\":\"хлеб\"}\n"
                   "{\"DDE:DOCID\":9,\"DDE:DATE\":3,\"DDE:DOCNUMBER\":\"С-9\",\"DDE:DESCRIPTOR\":\"молоко\"}\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = admin("note-search " + zolvar::test::shellQuoted(" МОЛОКО "));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "7 С-7\n9 С-9\n");
    r = admin("note-search +");
    EXPECT_EQ(r.out, "7 С-7\n9 С-9\n");
    r = admin("note-search творог");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
}
