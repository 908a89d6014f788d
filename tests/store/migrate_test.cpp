// zolvar-admin migrate as the administrator runs it: the real binary moving a working
// directory's years onto a fresh server database and back, compared by their dumps; refused
// when it would overwrite; killed while it waits to make its copy live.

#include "support/admin_run.h"
#include "support/server_database.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zolvar::test::AdminRun;
using zolvar::test::shellQuoted;

const char* const kTables[] = {"VINAP", "INCRASE", "IINCRASE", "DECRASE", "DDECRASE", "PRIVAT"};

class Migrate : public ::testing::Test {
protected:
    AdminRun admin(const fs::path& work, const std::string& args, const std::string& input = {})
    {
        return zolvar::test::runAdmin(ZOLVAR_ADMIN_PATH, work, args, input, io.path());
    }

    /** A working directory on table files with `documents` receipts and sales in 2026 and a
     *  few in 2025, over the same goods (so stock rows are shared). */
    fs::path makeShop(const std::string& name, int documents, const std::string& goods = "Сыр")
    {
        const fs::path work = root.path() / name;
        EXPECT_EQ(admin(root.path(), "init " + shellQuoted(work.string())).exitCode, 0);
        std::string input, lastYear;
        for (int i = 0; i < documents; ++i) {
            if (i == documents / 4)
                lastYear = input;
            const std::string item = goods + " " + std::to_string(i % 5);
            input += nlohmann::json{{"kind", "receipt"},
                                    {"IIN:PRV_IDX", 2},
                                    {"lines", {{{"INC:NAME", item}, {"INC:PRICE", 1.25}, {"INC:PRICE1", 2.5},
                                                {"INC:CALC", 3}}}}}
                         .dump() +
                     "\n";
            input += nlohmann::json{{"kind", "sale"},
                                    {"lines", {{{"DEC:NAME", item}, {"DEC:PRICE_IN", 1.25}, {"DEC:PRICE_OUT", 2.5},
                                                {"DEC:CALC", 1}}}}}
                         .dump() +
                     "\n";
        }
        for (const char* year : {"2026", "2025"}) {
            const AdminRun clients = admin(work, std::string("--year ") + year + " load PRIVAT",
                                           "{\"PRI:NAME_IDX\":1,\"PRI:NAME\":\"ПРОЧИЕ\"}\n"
                                           "{\"PRI:NAME_IDX\":2,\"PRI:NAME\":\"ООО Опт\"}\n");
            EXPECT_EQ(clients.exitCode, 0) << clients.err;
            const AdminRun posted = admin(work, std::string("--year ") + year + " post",
                                          year == std::string("2026") ? input : lastYear);
            EXPECT_EQ(posted.exitCode, 0) << posted.err;
        }
        return work;
    }

    /** Every table of both years as dumped in key order: what must survive a move unchanged. */
    std::string dumps(const fs::path& work)
    {
        std::string all;
        for (const char* year : {"2026", "2025"})
            for (const char* t : kTables) {
                const AdminRun d = admin(work, std::string("--year ") + year + " dump " + t);
                EXPECT_EQ(d.exitCode, 0) << year << " " << t << ": " << d.err;
                all += std::string("== ") + year + " " + t + "\n" + d.out;
            }
        return all;
    }

    std::string dataPath(const fs::path& work)
    {
        const std::string ini = zolvar::test::readFile(work / "ZOLVAR.INI");
        const auto at = ini.find("DATAPATH=");
        return at == std::string::npos ? "" : ini.substr(at + 9, ini.find_first_of("\r\n", at) - at - 9);
    }

    zolvar::test::TempDir root;
    zolvar::test::TempDir io;
};

TEST_F(Migrate, WrongArgumentsAndUnreachableServersChangeNothing)
{
    const fs::path work = root.path() / "wd";
    ASSERT_EQ(admin(root.path(), "init " + shellQuoted(work.string())).exitCode, 0);
    struct Case {
        std::string args;
        int exitCode;
        std::string says;
    } cases[] = {
        {"migrate --to /srv/zolvar", 2, "is not a PostgreSQL connection URI"},
        {"migrate --to 'postgresql:///x#DATA2026/VINAP.DAT'", 2, "is not a PostgreSQL connection URI"},
        {"migrate --sideways postgresql:///x", 2, "usage"},
        {"migrate --to 'postgresql:///x?host=/nonexistent'", 1, "no DATAyyyy folder"},
    };
    for (const Case& c : cases) {
        const AdminRun r = admin(work, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    fs::create_directory(work / "DATA2026");
    const AdminRun r = admin(work, "migrate --to 'postgresql:///x?host=/nonexistent'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot connect"), std::string::npos) << r.err;
    EXPECT_EQ(dataPath(work), "");
}

TEST_F(Migrate, RoundTripKeepsEveryRecordAndRefusesToOverwrite)
{
    zolvar::test::ServerDatabase db;
    if (!db.available())
        GTEST_SKIP() << db.reason();
    const fs::path work = makeShop("wd", 60);
    const std::string before = dumps(work);

    AdminRun r = admin(work, "migrate --to " + shellQuoted(db.uri()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("migrated DATA2025, DATA2026"), std::string::npos) << r.out;
    EXPECT_EQ(dataPath(work), db.uri());
    EXPECT_EQ(dumps(work), before);
    // The year's tables are on the server now, and the admin commands work there.
    EXPECT_EQ(db.sql("SELECT count(*) FROM data2026.incrase"), "60");
    r = admin(work, "--year 2026 check --stock");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" 0 differ"), std::string::npos) << r.out;
    for (const char* command : {"--year 2026 check", "--year 2025 reindex", "--year 2025 check --stock"}) {
        r = admin(work, command);
        EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.out << r.err;
    }
    EXPECT_EQ(dumps(work), before);

    // Back again: the table files there are not overwritten unless asked, and kept when asked.
    r = admin(work, "migrate --from " + shellQuoted(db.uri()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("already holds table files"), std::string::npos) << r.err;
    EXPECT_EQ(dataPath(work), db.uri());
    r = admin(work, "migrate --from " + shellQuoted(db.uri()) + " --replace");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("the former DATA2026 is kept as"), std::string::npos) << r.out;
    EXPECT_EQ(dataPath(work), "");
    EXPECT_EQ(dumps(work), before);

    // A second shop's data do not replace the server's unless asked.
    const fs::path other = makeShop("other", 3, "Чай");
    r = admin(other, "migrate --to " + shellQuoted(db.uri()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the server already holds DATA2025"), std::string::npos) << r.err;
    EXPECT_EQ(db.sql("SELECT count(*) FROM data2026.incrase"), "60");
}

// A record the source cannot give back (a value changed behind its checksum) stops the copy
// half-way through the stock table: the server keeps its live year and no staging copy.
TEST_F(Migrate, AFailureHalfWayLeavesTheServerAsItWas)
{
    zolvar::test::ServerDatabase db;
    if (!db.available())
        GTEST_SKIP() << db.reason();
    const fs::path first = makeShop("first", 10);
    ASSERT_EQ(admin(first, "migrate --to " + shellQuoted(db.uri())).exitCode, 0);
    const std::string live = dumps(first);

    const fs::path second = makeShop("second", 10, "Чай");
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open((second / "DATA2026" / "VINAP.DAT").c_str(), &file), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(file, "UPDATE VINAP SET CALC = CALC + 1 WHERE _id = (SELECT max(_id) FROM VINAP)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(file);

    const AdminRun r = admin(second, "migrate --to " + shellQuoted(db.uri()) + " --replace");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("VINAP.DAT: cannot read the source"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing changed on the server"), std::string::npos) << r.err;
    EXPECT_EQ(dataPath(second), "");
    EXPECT_EQ(db.sql("SELECT count(*) FROM pg_namespace WHERE nspname LIKE '%migrating'"), "0");
    EXPECT_EQ(dumps(first), live);
}

// The copy is verified and waits to be made live while a workstation still reads the live
// year; killed there, the server's live data are those of before, and the next run clears
// away the unfinished copy and completes.
TEST_F(Migrate, KilledBeforeTheSwitchLeavesTheLiveDataAsTheyWere)
{
    zolvar::test::ServerDatabase db;
    if (!db.available())
        GTEST_SKIP() << db.reason();
    const fs::path first = makeShop("first", 20);
    ASSERT_EQ(admin(first, "migrate --to " + shellQuoted(db.uri())).exitCode, 0);
    const std::string live = dumps(first);
    const fs::path second = makeShop("second", 7, "Чай");
    const std::string replacement = dumps(second);

    // A workstation in the middle of a read of the live stock table.
    PGconn* station = PQconnectdb(db.uri().c_str());
    ASSERT_EQ(PQstatus(station), CONNECTION_OK);
    PQclear(PQexec(station, "BEGIN"));
    PGresult* held = PQexec(station, "LOCK TABLE data2026.vinap IN ACCESS SHARE MODE");
    ASSERT_EQ(PQresultStatus(held), PGRES_COMMAND_OK);
    PQclear(held);

    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(err[1], 2);
        close(err[0]);
        if (chdir(second.c_str()) != 0)
            _exit(126);
        execl(ZOLVAR_ADMIN_PATH, ZOLVAR_ADMIN_PATH, "migrate", "--to", db.uri().c_str(), "--replace",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err[1]);
    std::string said;
    char c;
    while (said.find("making them live") == std::string::npos && read(err[0], &c, 1) == 1)
        said += c;
    ASSERT_NE(said.find("making them live"), std::string::npos) << said;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(err[0]);
    PQclear(PQexec(station, "COMMIT"));
    PQfinish(station);

    EXPECT_EQ(dumps(first), live);
    EXPECT_EQ(dataPath(second), "");
    const AdminRun r = admin(second, "migrate --to " + shellQuoted(db.uri()) + " --replace");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("removing an unfinished copy of DATA20"), std::string::npos) << r.err;
    EXPECT_EQ(dumps(second), replacement);
    EXPECT_EQ(dumps(first), replacement) << "both working directories now name the same server data";

    // Work goes on there: a posting and a load, and the stock still agrees with the documents.
    const std::string receipt = R"({"kind":"receipt","IIN:PRV_IDX":2,"lines":[{"INC:NAME":"Чай 1","INC:PRICE":1.25,)"
                                R"("INC:PRICE1":2.5,"INC:CALC":4}]})";
    EXPECT_EQ(admin(first, "--year 2026 post", receipt + "\n").exitCode, 0);
    EXPECT_EQ(admin(first, "--year 2026 load PRIVAT", "{\"PRI:NAME_IDX\":3,\"PRI:NAME\":\"ИП Чаев\"}\n").exitCode, 0);
    const AdminRun stock = admin(first, "--year 2026 check --stock");
    EXPECT_EQ(stock.exitCode, 0) << stock.out << stock.err;
    EXPECT_NE(stock.out.find(" 0 differ"), std::string::npos) << stock.out;
}

} // namespace
