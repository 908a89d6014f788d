/*
 * Covers the database re-index and the rebuild of single keys. The re-index first asks a question
 * and does nothing on No. A full run must reach the same files that normal work opens and must
 * create the missing ones. It stops when another program holds a table. rebuildKeys refuses bad
 * combinations of arguments with a message, and a rebuild of one key leaves the table open in its
 * former mode.
 */
#include "store_fixture.h"

namespace zolvar::store::test {

namespace fs = std::filesystem;
using namespace platform::isam;

TEST_F(StoreTest, ReindexAsksFirstAndOnlyYesGoesOn)
{
    // With No scripted, the question is the only message and nothing is touched; even the year
    // directory is not created.
    sink.script({Button::No});
    EXPECT_FALSE(store->reindexDatabase());
    ASSERT_EQ(sink.shown().size(), 1u);
    const Message& q = sink.shown()[0];
    EXPECT_EQ(q.caption, "Предупреждение");
    EXPECT_EQ(q.text, "|Вы уверены, что хотите|индексировать базу данных?||Нельзя индексировать базу данных,|если к "
                      "ней открыт доступ из другой|программы \"Тавкер\" v2.0, например при|работе в сети.||"
                      "Необходимость в индексации базы|возникает только в случае выключения|питания при работе "
                      "программы и т.п.");
    EXPECT_EQ(q.buttons, (std::vector<Button>{Button::Yes, Button::No}));
    EXPECT_EQ(q.defaultButton, Button::No);
    EXPECT_EQ(q.icon, Icon::Exclamation);
    EXPECT_FALSE(fs::exists(dir / "DATA2008"));
}

TEST_F(StoreTest, ReindexReachesTheFilesOfNormalWorkWhateverTheCaseAndCreatesTheMissingOnes)
{
    auto& assort = store->open<ASSORT>();
    assort.clearBuffer();
    assort.rec().ASSID = 7;
    assort.rec().NAME.setUtf8("Сахар");
    ASSERT_EQ(assort.file().add(assort.buffer()), NoError);
    store->closeAll();
    // Dropping one of ASSORT's indexes damages the file, so the re-index has work to do.
    rawSql(dir / "DATA2008" / "ASSORT.DAT", "DROP INDEX \"ASSORT_KEY_GROUP\"");

    sink.script({Button::Yes});
    ASSERT_TRUE(store->reindexDatabase());
    EXPECT_EQ(sink.shown().size(), 1u); // the question only
    // One wait window per re-indexed file, 16 in all, named in the re-index's own spelling, from
    // assort.dat first to DESCRIPT.dat last.
    ASSERT_EQ(wait.shown().size(), 16u);
    EXPECT_EQ(wait.shown()[0].name, "DATA2008\\assort.dat");
    EXPECT_EQ(wait.shown()[15].name, "DATA2008\\DESCRIPT.dat");

    // "\assort.dat" is the ASSORT.DAT of normal work, not a second file beside it.
    EXPECT_FALSE(fs::exists(dir / "DATA2008" / "assort.dat"));
    EXPECT_TRUE(fs::exists(dir / "DATA2008" / "good.dat")); // created by the re-index, named as it names it
    // Leaving out -lock files, the year directory must hold exactly the 16 files, so no duplicate
    // beside a differently cased name was made.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "DATA2008"))
        files += e.path().string().ends_with("-lock") ? 0 : 1;
    EXPECT_EQ(files, 16);
    // The re-index leaves every table closed.
    for (TableBase* t : store->tables())
        EXPECT_FALSE(t->isOpen()) << t->label();

    auto s = makeStore();
    auto& again = s->open<ASSORT>();
    EXPECT_EQ(wait.shown().size(), 16u); // keys sound: no rebuild on open
    EXPECT_TRUE(again.file().check().empty());
    ASSERT_EQ(again.file().setBefore(-1), NoError);
    ASSERT_EQ(again.file().next(again.buffer()), NoError);
    EXPECT_EQ(again.rec().NAME.utf8(), "Сахар");
}

TEST_F(StoreTest, ReindexWhileAnotherProgramHoldsATableStops)
{
    store->open<NDS>();
    store->closeAll();
    IsamFile other(NDS::layout());
    ASSERT_EQ(other.open((dir / "DATA2008" / "NDS.DAT").string(), ReadWriteShared, ""), NoError);
    // With false no question is asked; the shared handle held by another IsamFile makes the
    // re-index stop with message 30 naming NDS.dat.
    EXPECT_THROW(store->reindexDatabase(false), StopProgram);
    ASSERT_EQ(sink.codes(), std::vector<int>{30});
    EXPECT_NE(sink.shown()[0].text.find("DATA2008\\NDS.dat"), std::string::npos);
}

TEST_F(StoreTest, RebuildKeysRefusesWrongArgumentCombinations)
{
    TableBase& t = *store->table("VINAP");
    // Each case pairs a wrong combination of key names, component string and filter with the one
    // parameter-error message it must produce.
    const std::pair<RebuildRequest, std::string> cases[] = {
        {{"VIN:KEY_GOOD", "VIN:KEY_NAME", "", ""},
         "Нельзя передавать одновременно метки ключей и индексов при вызове процедуры перестройки ключей"},
        {{"VIN:KEY_GOOD", "", "+VIN:NAME", ""},
         "Нельзя передавать метку ключа и строку компонентов или фильтр при вызове процедуры перестройки ключей"},
        {{"VIN:KEY_GOOD", "", "", "VIN:CALC > 0"},
         "Нельзя передавать метку ключа и строку компонентов или фильтр при вызове процедуры перестройки ключей"},
        {{"", "", "", "VIN:CALC > 0"},
         "При передаче фильтра необходимо передавать строку компонентов при вызове процедуры перестройки ключей"},
    };
    // The sink is cleared each round, so the single shown message belongs to this case.
    for (const auto& [request, text] : cases) {
        sink.clear();
        EXPECT_FALSE(store->rebuildKeys(t, request));
        ASSERT_EQ(sink.shown().size(), 1u);
        EXPECT_EQ(sink.shown()[0].caption, "Ошибка в передаче параметров");
        EXPECT_EQ(sink.shown()[0].text, text);
    }
    // None of the refused calls opens a wait window or creates the year directory.
    EXPECT_TRUE(wait.shown().empty());
    EXPECT_FALSE(fs::exists(dir / "DATA2008"));
}

TEST_F(StoreTest, RebuildOneKeyReopensTheTableInItsMode)
{
    auto& vinap = store->open<VINAP>();
    store->table("VINAP")->setFileName("DATA2008\\VINAP.DAT");
    // Rebuilding only KEY_GOOD shows a single wait window and reopens the table in
    // ReadWriteShared, the mode it had.
    EXPECT_TRUE(store->rebuildKeys(vinap, {"VIN:KEY_GOOD", "", "", ""}));
    EXPECT_TRUE(vinap.isOpen());
    EXPECT_EQ(vinap.file().mode(), static_cast<unsigned>(ReadWriteShared));
    EXPECT_EQ(wait.shown().size(), 1u);

    // An unknown key is a failed build: message 3, which stops.
    EXPECT_THROW(store->rebuildKeys(vinap, {"VIN:KEY_NONE", "", "", ""}), StopProgram);
    EXPECT_EQ(sink.codes(), std::vector<int>{3});
    EXPECT_NE(sink.shown()[0].text.find("при переиндексации ключа VIN:KEY_NONE."), std::string::npos);
}

} // namespace zolvar::store::test
