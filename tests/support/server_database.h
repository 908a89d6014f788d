#pragma once

// Tables on a PostgreSQL server for the tests: a fresh database per test on the server named
// by ZOLVAR_TEST_PG (scripts/test-postgres.sh starts one), dropped afterwards; and one location
// factory so a suite runs unchanged on table files and on the server.

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zolvar::test {

/** A database made for one test on the ZOLVAR_TEST_PG server and dropped (with every session
 *  still on it) when the object goes. Without ZOLVAR_TEST_PG, or when the server refuses,
 *  available() is false and reason() says why. */
class ServerDatabase {
public:
    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    bool available() const { return !m_uri.empty(); }
    const std::string& reason() const { return m_reason; }
    /** libpq URI of the new database, e.g. "postgresql:///zt_123_1?host=/tmp/..&user=zolvar". */
    const std::string& uri() const { return m_uri; }
    /** A table location in it: "URI#FOLDER/FILE". */
    std::string location(const std::string& folder, const std::string& file) const;
    /** Run SQL in the database outside the driver (to inspect or damage); the first value of
     *  the result, or "ERROR: ..." with the server's text. */
    std::string sql(const std::string& statement) const;

private:
    std::string m_admin; // the ZOLVAR_TEST_PG URI
    std::string m_name;
    std::string m_uri;
    std::string m_reason;
};

/** The two engines a driver test runs on. */
enum class Engine { Sqlite, Server };

/** Names for value-parameterised tests: "Sqlite", "Server". */
std::string engineName(const ::testing::TestParamInfo<Engine>& info);

/**
 * Where a test's tables live: files in a temporary directory, or a fresh server database.
 * `loc("DATA2026", "VINAP.DAT")` gives the location string the driver opens on that engine
 * (a host path, the folder made; or "URI#DATA2026/VINAP.DAT").
 */
class TableLocation {
public:
    explicit TableLocation(Engine engine);
    Engine engine() const { return m_engine; }
    bool available() const { return m_engine == Engine::Sqlite || m_server->available(); }
    std::string skipReason() const { return m_server ? m_server->reason() : std::string(); }
    std::string operator()(const std::string& folder, const std::string& file) const;
    /** A table in folder "DATA". */
    std::string file(const std::string& name) const { return (*this)("DATA", name); }
    /** The server database (null on SQLite). */
    const ServerDatabase* server() const { return m_server.get(); }
    /** The temporary directory (also made on the server engine, for files beside the tables). */
    const TempDir& dir() const { return m_dir; }

private:
    Engine m_engine;
    TempDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
};

} // namespace zolvar::test

/** Skip the test (with the reason) when its location is a server that is not there. */
#define ZOLVAR_REQUIRE_ENGINE(loc)                                                                             \
    do {                                                                                                       \
        if (!(loc).available())                                                                                \
            GTEST_SKIP() << "no PostgreSQL server for the server engine: " << (loc).skipReason();             \
    } while (0)
