#pragma once

// A data store over a fresh working directory, with a recording message sink and wait notice,
// working year 2008 and a short retry time for locked files. StoreTest keeps the year's tables
// as files in the working directory; EngineStoreTest runs the same test on both engines (the
// data path a fresh server database's URI for the Server parameter, skipped without one).

#include "platform/codepage.h"
#include "platform/isam/collation.h"
#include "platform/isam/record_sum.h"
#include "store/data_store.h"
#include "support/engine_data_path.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace zolvar::store::test {

using platform::cp1251::operator""_cp;

/** Run SQL on a table file with a plain SQLite connection, as a damaging tool would. */
inline void rawSql(const std::filesystem::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string why = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

/** Run SQL on a table file as a tool that writes valid records behind the keys' back would:
 *  afterwards every record's checksum is computed again, so what the test looks at is the
 *  edit itself, not a checksum the plain tool could not write. */
inline void rawSqlResummed(const std::filesystem::path& file, const std::string& table, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    platform::isam::registerCollations(db);
    platform::isam::registerSumFunction(db);
    std::string columns;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        if (name != "_id" && name != "_ver" && name != "_sum")
            columns += ", \"" + name + "\"";
    }
    sqlite3_finalize(s);
    const std::string all = sql + "; UPDATE " + table + " SET _ver = COALESCE(_ver, 1); UPDATE " + table +
                            " SET _sum = " + platform::isam::kSumFunction + "(_id, _ver" + columns + ")";
    char* err = nullptr;
    const int rc = sqlite3_exec(db, all.c_str(), nullptr, nullptr, &err);
    const std::string why = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = std::make_unique<zolvar::test::EngineDataPath>(engine());
        ZOLVAR_REQUIRE_DATA_PATH(*data);
        data->writeTo(dir.path());
        store = makeStore();
    }
    virtual zolvar::test::Engine engine() const { return zolvar::test::Engine::Sqlite; }
    bool onServer() const { return engine() == zolvar::test::Engine::Server; }

    /** Drop a year table behind the driver's back, as a damaging tool would. */
    void dropYearTable(const std::string& label, const std::string& file)
    {
        if (onServer()) {
            ASSERT_EQ(data->server()->sql("DROP TABLE data2008." + platform::cp1251::lower(label) + " CASCADE"), "");
        } else {
            rawSql(dir / "DATA2008" / file, "DROP TABLE \"" + label + "\"");
        }
    }

    std::unique_ptr<DataStore> makeStore()
    {
        auto s = std::make_unique<DataStore>(dir.path(), sink, wait);
        s->loadSettings();
        s->setYear(2008);
        s->setAccessRetryLimit(30);
        return s;
    }

    zolvar::test::TempDir dir;
    std::unique_ptr<zolvar::test::EngineDataPath> data;
    RecordingMessageSink sink;
    RecordingWaitNotice wait;
    std::unique_ptr<DataStore> store;
};

/** StoreTest on table files and on a server: TEST_P(EngineStoreTest, ...). */
class EngineStoreTest : public StoreTest, public ::testing::WithParamInterface<zolvar::test::Engine> {
protected:
    zolvar::test::Engine engine() const override { return GetParam(); }
};

} // namespace zolvar::store::test
