/*
 * Creates a throwaway PostgreSQL database for a test on the server named by ZOLVAR_TEST_PG, and
 * chooses where a test's tables live for each engine. The constructor connects with that admin URI
 * and creates a database whose name is unique within the process. It stores the database's URI
 * only when the create succeeded, so an empty URI marks the database unavailable and m_reason says
 * why. The destructor drops the database again with FORCE. sql() opens a new connection for each
 * statement, and firstValue reduces any result to one string. TableLocation builds a
 * ServerDatabase only on the server engine; otherwise it hands out paths under its temporary
 * directory.
 */
#include "support/server_database.h"

#include "platform/isam/location.h"
#include "platform/server_schemas.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace zolvar::test {

namespace {

// Gives the result as one string: the first cell of the first row for a query, "" for a command or
// a query with no rows, and "ERROR: " plus the server's text for anything else. An empty answer
// therefore means success only for commands.
std::string firstValue(PGconn* c, const std::string& statement)
{
    PGresult* r = PQexec(c, statement.c_str());
    std::string out;
    const auto st = PQresultStatus(r);
    if (st == PGRES_TUPLES_OK) {
        if (PQntuples(r) > 0 && PQnfields(r) > 0)
            out = PQgetvalue(r, 0, 0);
    } else if (st != PGRES_COMMAND_OK) {
        out = std::string("ERROR: ") + PQresultErrorMessage(r);
    }
    PQclear(r);
    return out;
}

} // namespace

ServerDatabase::ServerDatabase()
{
    const char* env = std::getenv("ZOLVAR_TEST_PG");
    if (!env || !*env) {
        m_reason = "ZOLVAR_TEST_PG is not set (scripts/test-postgres.sh start)";
        return;
    }
    m_admin = env;
    // The counter is shared by every instance in the process, so with pid 123 the second database
    // made is zt_123_2. The name goes into SQL unquoted and uses only lowercase letters, digits
    // and underscores.
    static std::atomic<int> counter{0};
    m_name = "zt_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    PGconn* c = PQconnectdb(m_admin.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        m_reason = PQerrorMessage(c);
        PQfinish(c);
        return;
    }
    // A successful CREATE DATABASE returns PGRES_COMMAND_OK, which firstValue turns into "". Any
    // other text is the error and becomes the reason.
    const std::string made = firstValue(c, "CREATE DATABASE " + m_name);
    PQfinish(c);
    if (!made.empty()) {
        m_reason = made;
        return;
    }
    // m_uri is set only here, after the create worked, and available() rests on it.
    m_uri = platform::uriWithDatabase(m_admin, m_name);
}

ServerDatabase::~ServerDatabase()
{
    // Without a URI no database was made, so there is nothing to drop.
    if (m_uri.empty())
        return;
    PGconn* c = PQconnectdb(m_admin.c_str());
    if (PQstatus(c) == CONNECTION_OK)
        firstValue(c, "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    PQfinish(c);
}

std::string ServerDatabase::location(const std::string& folder, const std::string& file) const
{
    return platform::isam::serverLocation(m_uri, folder, file);
}

std::string ServerDatabase::sql(const std::string& statement) const
{
    // Each call uses its own connection, and a failed connect is reported in the same "ERROR: "
    // form as a failed statement.
    PGconn* c = PQconnectdb(m_uri.c_str());
    std::string out = PQstatus(c) == CONNECTION_OK ? firstValue(c, statement)
                                                    : std::string("ERROR: ") + PQerrorMessage(c);
    PQfinish(c);
    return out;
}

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Server";
}

TableLocation::TableLocation(Engine engine) : m_engine(engine)
{
    // On SQLite no server object exists, so server() is null and skipReason() is empty.
    if (engine == Engine::Server)
        m_server = std::make_unique<ServerDatabase>();
}

std::string TableLocation::operator()(const std::string& folder, const std::string& file) const
{
    if (m_engine == Engine::Server)
        return m_server->location(folder, file);
    // The folder is made under the temporary directory and errors are ignored; ("DATA", "X.DAT")
    // gives <tmp>/DATA/X.DAT.
    std::error_code ec;
    std::filesystem::create_directories(m_dir / folder, ec);
    return (m_dir.path() / folder / file).string();
}

} // namespace zolvar::test
