/*
 * Checks how the data store opens a year's tables and what it does when something goes wrong on
 * the way. Missing directories and files are created with no message. Damaged keys are rebuilt
 * under a wait window. A locked file or a refusing server is retried until it clears or the retry
 * limit runs out. A wrong layout, a directory that cannot be made or a lock that never clears
 * stops the program with a coded message. Each test reads the fixture's recording sink and wait
 * notice to see which messages were shown and in what order. RetrySignal turns the store's wait
 * cursor into a promise, so a second thread can act once the store is retrying.
 */
#include "store_fixture.h"

#include "platform/profile.h"

#include <chrono>
#include <future>
#include <thread>

#include <unistd.h>

namespace zolvar::store::test {

namespace fs = std::filesystem;
using namespace platform::isam;

/** A wait notice that tells when the store starts retrying (shows the wait cursor). */
struct RetrySignal : WaitNotice {
    // Window notices are ignored here; only the wait cursor carries the signal.
    void begin(const std::string&, const std::string&, const std::string&, int) override {}
    void end() override {}
    void waitCursor(bool on) override
    {
        // An on call fulfils the promise and wakes the thread waiting on its future; off calls are
        // ignored.
        if (on)
            retrying.set_value();
    }
    // Its future is taken once, by the thread that waits for the retry to begin.
    std::promise<void> retrying;
};

TEST_F(StoreTest, MissingYearDirectoryAndEveryTableAreCreatedSilently)
{
    // Every table is opened on a fresh directory, so each file and directory must be created
    // without any message or wait window.
    for (TableBase* t : store->tables())
        store->open(*t);
    EXPECT_TRUE(sink.shown().empty());
    EXPECT_TRUE(wait.shown().empty());
    // Each of these 19 files must exist in the year directory; FIRMA and the template file live
    // outside it.
    for (const char* name : {"ASSORT.DAT", "GOOD.DAT", "VINAP.DAT", "LISTTYPE.DAT", "NDS.DAT", "VALUTA.DAT",
                             "DDECRASE.DAT", "DECRASE.DAT", "IINCRASE.DAT", "INCRASE.DAT", "KASSA.DAT", "NKASSA.DAT",
                             "PKASSA.DAT", "TYPEID.DAT", "PRIVAT.DAT", "DESCRIPT.DAT", "MREPORT.DAT", "GOODGRP.DAT",
                             "SKLAD.DAT"})
        EXPECT_TRUE(fs::exists(dir / "DATA2008" / name)) << name;
    EXPECT_TRUE(fs::exists(dir / "FIRMA"));
    EXPECT_TRUE(fs::exists(dir / "TEMPLATE" / "TEMPLST.DAT"));
    EXPECT_EQ(store->table<VINAP>().file().records(), 0);

    // FIRMA has the built-in owner password, the others the (empty) data password.
    store->closeAll();
    // FIRMA is closed separately as well, so the raw IsamFile below is the only handle on it.
    store->table("FIRMA")->file().close();
    IsamFile firma(FIRMA::layout());
    // The empty password is refused and kFirmaPassword accepted, which shows FIRMA was created
    // with that owner password.
    EXPECT_EQ(firma.open((dir / "FIRMA").string(), ReadWriteShared, ""), InvalidOwnerPassword);
    EXPECT_EQ(firma.open((dir / "FIRMA").string(), ReadWriteShared, kFirmaPassword), NoError);
}

TEST_P(EngineStoreTest, DataPasswordProtectsTheYearsTables)
{
    // Set before the open, so the NDS file created by it takes this password; the raw opens below
    // then tell it apart from an empty one.
    store->setDataPassword("секрет"_cp);
    auto& t = store->open<NDS>();
    // Closed so the raw IsamFile opens the file with no store handle left on it.
    t.file().close();
    IsamFile nds(NDS::layout());
    EXPECT_EQ(nds.open(store->hostPath(t).string(), ReadWriteShared, ""), InvalidOwnerPassword);
    EXPECT_EQ(nds.open(store->hostPath(t).string(), ReadWriteShared, "секрет"_cp), NoError);
}

TEST_F(StoreTest, FileWithAnotherLayoutStopsWithMessageOne)
{
    // A file made with VINAP's layout under ASSORT's name, so the layout the store finds differs
    // from the one ASSORT expects.
    fs::create_directories(dir / "DATA2008");
    IsamFile other(VINAP::layout());
    ASSERT_EQ(other.create((dir / "DATA2008" / "ASSORT.DAT").string(), ""), NoError);

    // The open must throw StopProgram with message code 1 and its exit text; reaching FAIL means
    // the open went through.
    try {
        store->open<ASSORT>();
        FAIL() << "a file of another layout must stop the program";
    } catch (const StopProgram& stop) {
        EXPECT_EQ(stop.messageCode(), 1);
        EXPECT_EQ(stop.exitText(), "Недопустимая структура файла!");
    }
    // The message is shown once through the sink and names the file by its path relative to the
    // working directory, with a backslash.
    ASSERT_EQ(sink.codes(), std::vector<int>{1});
    EXPECT_EQ(sink.shown()[0].text,
              "Файл DATA2008\\ASSORT.DAT не соответствует описанию. Нажмите OK для завершения программы.");
    // After the stop the table is left closed.
    EXPECT_FALSE(store->table("ASSORT")->isOpen());
}

TEST_F(StoreTest, DamagedKeysAreRebuiltWithTheWaitWindowWhenTheTableOpens)
{
    auto& vinap = store->open<VINAP>();
    // Records are added out of name order, so the walk over the rebuilt name key shows the order
    // comes from the key, not from insertion.
    for (int i = 0; i < 3; ++i) {
        vinap.clearBuffer();
        vinap.rec().NUMBER = i + 1;
        vinap.rec().NAME.setUtf8(i == 1 ? "Яблоки" : i == 0 ? "Груши" : "Абрикосы");
        ASSERT_EQ(vinap.file().add(vinap.buffer()), NoError);
    }
    store->closeAll();
    // Dropping the SQL index behind KEY_NAME damages the keys without touching the records.
    rawSql(dir / "DATA2008" / "VINAP.DAT", "DROP INDEX \"VINAP_KEY_NAME\"");

    // A fresh store knows nothing of the earlier session, so the damage is found while it opens
    // the file.
    auto s = makeStore();
    auto& again = s->open<VINAP>();
    EXPECT_TRUE(sink.shown().empty());
    // Exactly one wait window, with its title, text, file name and a width of 100, and none still
    // open afterwards, so the rebuild closes its own window.
    ASSERT_EQ(wait.shown().size(), 1u);
    EXPECT_EQ(wait.shown()[0].title, "Ждите...");
    EXPECT_EQ(wait.shown()[0].text, "Идет переиндексация файла");
    EXPECT_EQ(wait.shown()[0].name, "DATA2008\\VINAP.DAT");
    EXPECT_EQ(wait.shown()[0].widthDu, 100);
    EXPECT_EQ(wait.openWindows(), 0);

    // After the rebuild the table is back in the usual shared mode and check() reports nothing.
    EXPECT_EQ(again.file().mode(), static_cast<unsigned>(ReadWriteShared));
    EXPECT_TRUE(again.file().check().empty());
    std::vector<std::string> names;
    // Walking KEY_NAME from its start must return the names in sorted order.
    again.file().setBefore(again.layout().keyIndex("KEY_NAME"));
    while (again.file().next(again.buffer()) == NoError)
        names.push_back(again.rec().NAME.utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"Абрикосы", "Груши", "Яблоки"}));
}

TEST_F(StoreTest, LockedFileIsRetriedThenStopsWithMessageThirty)
{
    // The first open creates KASSA.DAT, so the holder below can then open it exclusively.
    store->open<KASSA>();
    store->closeAll();
    IsamFile holder(KASSA::layout());
    ASSERT_EQ(holder.open((dir / "DATA2008" / "KASSA.DAT").string(), ReadWriteExclusive, ""), NoError);

    // The time is measured to show the store kept retrying for a while before it gave up.
    const auto start = std::chrono::steady_clock::now();
    try {
        store->open<KASSA>();
        FAIL() << "a file locked for good must stop the program";
    } catch (const StopProgram& stop) {
        EXPECT_EQ(stop.exitText(), "Ошибка диска");
    }
    // With the fixture's retry limit of 30 the open takes at least 300 ms and shows the wait
    // cursor at least once before it stops.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_GE(wait.cursorTimes(), 1);
    // Message 30 names the file and carries a bracketed error whose text contains (5).
    ASSERT_EQ(sink.codes(), std::vector<int>{30});
    EXPECT_EQ(sink.shown()[0].text.rfind("Невозможно открыть файл DATA2008\\KASSA.DAT. Ошибка - [", 0), 0u);
    EXPECT_NE(sink.shown()[0].text.find("(5)]."), std::string::npos);
}

TEST_F(StoreTest, LockReleasedWhileRetryingOpensNormally)
{
    store->open<KASSA>();
    store->closeAll();
    IsamFile holder(KASSA::layout());
    ASSERT_EQ(holder.open((dir / "DATA2008" / "KASSA.DAT").string(), ReadWriteExclusive, ""), NoError);
    // The holder lets go once the store shows the wait cursor, that is once it is retrying.
    RetrySignal notice;
    // A separate store with its own notice, set up like makeStore but with a retry limit of 1000,
    // so it is still retrying when the holder lets go.
    DataStore retrier(dir.path(), sink, notice);
    retrier.loadSettings();
    retrier.setYear(2008);
    retrier.setAccessRetryLimit(1000);
    bool sawTheRetry = false;
    // The helper waits up to five seconds for the retry signal, then closes the exclusive handle
    // either way; sawTheRetry records whether the signal came.
    std::thread release([&] {
        sawTheRetry = notice.retrying.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        holder.close();
    });
    // Once the lock is gone the open must succeed, and no message may be shown.
    EXPECT_NO_THROW(retrier.open<KASSA>());
    release.join();
    EXPECT_TRUE(sawTheRetry);
    EXPECT_TRUE(retrier.table("KASSA")->isOpen());
    EXPECT_TRUE(sink.shown().empty());
}

TEST_F(StoreTest, DirectoryThatCannotBeCreatedShowsMessage101ThenTheCreateStops)
{
    // A plain file named DATA2008 stands where the directory must go, so the store cannot create
    // the directory.
    zolvar::test::writeFile(dir / "DATA2008", "a file where the directory should be");
    try {
        store->open<NDS>();
        FAIL();
    } catch (const StopProgram& stop) {
        EXPECT_EQ(stop.messageCode(), 4);
    }
    // Message 101 reports the directory error, then message 4 stops the program and becomes the
    // StopProgram code.
    ASSERT_EQ(sink.codes(), (std::vector<int>{101, 4}));
    EXPECT_EQ(sink.shown()[0].text.rfind("Ошибка - [", 0), 0u);
    EXPECT_NE(sink.shown()[0].text.find("] при создании директории [DATA2008]."), std::string::npos);
}

} // namespace zolvar::store::test

namespace zolvar::store::test {

TEST_F(StoreTest, OpenedTablesFieldsAreKnownToFilters)
{
    // Before VINAP is opened, resolve knows none of its fields.
    EXPECT_FALSE(store->fields().resolve("VIN:SKLAD").has_value());
    auto& vinap = store->open<VINAP>();
    // The lookup ignores case: the lower-case name resolves to the SKLAD field of the open table's
    // record buffer, with width 25.
    const auto b = store->fields().resolve("vin:sklad");
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->address, static_cast<const void*>(&vinap.rec().SKLAD));
    EXPECT_EQ(b->width, 25);
    // ASSORT was never opened and NOSUCH is not a field, so neither name resolves.
    EXPECT_FALSE(store->fields().resolve("ASS:NAME").has_value());
    EXPECT_FALSE(store->fields().resolve("VIN:NOSUCH").has_value());
}

} // namespace zolvar::store::test

namespace zolvar::store::test {

TEST_F(StoreTest, DataPathOnAMappedDriveAndOnAnUnmappedOne)
{
    std::filesystem::create_directories(dir / "disk_d");
    // The INI maps drive D to the disk_d subdirectory and puts the data path on that drive.
    zolvar::test::writeFile(dir / "ZOLVAR.INI", "[Drives]\r\nD=disk_d\r\n[Path]\r\nDATAPATH=d:\\Zv\\\r\n");
    auto s = makeStore();
    // dataDirectory keeps the path in drive form and adds the year directory.
    EXPECT_EQ(s->dataDirectory(), "d:\\Zv\\DATA2008");
    ASSERT_TRUE(s->writeFileNames());
    s->open<NDS>();
    // The FileNames value is upper-cased, so the new directory is "ZV".
    EXPECT_TRUE(std::filesystem::exists(dir / "disk_d" / "ZV" / "DATA2008" / "NDS.DAT"));
    EXPECT_TRUE(sink.shown().empty());

    // Q has no mapping, so creating its directory fails with messages 101 and 4 and the open
    // stops.
    s->setDataPath("Q:\\ZV\\");
    ASSERT_TRUE(s->writeFileNames());
    EXPECT_THROW(s->open<VALUTA>(), StopProgram);
    ASSERT_EQ(sink.codes(), (std::vector<int>{101, 4}));
    EXPECT_NE(sink.shown()[0].text.find("при создании директории [Q:\\ZV]."), std::string::npos);
}

} // namespace zolvar::store::test

namespace zolvar::store::test {

// A server that refuses the connection for a moment (here: the role of the data path does not
// exist yet, as while a server restarts or its administrator sets it up) is waited for as a busy
// file is; the open goes through once it answers.
TEST(ServerOpen, AServerThatRefusesForAMomentIsWaitedFor)
{
    zolvar::test::EngineDataPath data(zolvar::test::Engine::Server);
    // Skips the test when no server is available to the run.
    ZOLVAR_REQUIRE_DATA_PATH(data);
    // A role name unique to this process, so runs in parallel do not share it.
    const std::string role = "late_" + std::to_string(::getpid());
    std::string uri = data.dataPath();
    const auto user = uri.find("user=zolvar");
    ASSERT_NE(user, std::string::npos) << uri;
    // The user in the data path becomes the new role, which does not exist yet, so the server
    // refuses the connection.
    uri.replace(user, std::string("user=zolvar").size(), "user=" + role);
    zolvar::test::TempDir dir;
    platform::Profile(dir / "ZOLVAR.INI").write("Path", "DATAPATH", uri);

    RetrySignal notice;
    RecordingMessageSink sink;
    DataStore store(dir.path(), sink, notice);
    store.loadSettings();
    store.setYear(2008);
    store.setAccessRetryLimit(1000);
    std::string created;
    std::thread admin([&] {
        // The role is created only after the store shows the wait cursor; sql returns an empty
        // string on success, which is checked below.
        if (notice.retrying.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            created = data.server()->sql("CREATE ROLE " + role + " LOGIN SUPERUSER");
        else
            created = "no retry seen";
    });
    EXPECT_NO_THROW(store.open<KASSA>());
    admin.join();
    EXPECT_EQ(created, "");
    EXPECT_TRUE(store.table("KASSA")->isOpen());
    EXPECT_TRUE(sink.shown().empty());
    store.closeAll();
    // The role and everything it owns are removed, so later runs find no trace of it.
    EXPECT_EQ(data.server()->sql("REASSIGN OWNED BY " + role + " TO zolvar; DROP OWNED BY " + role + "; DROP ROLE " + role), "");
}

} // namespace zolvar::store::test
