/*
 * Manages PostgreSQL schemas over one libpq connection opened by the constructor: listing them by
 * a regular expression, counting their tables, dropping one, and swapping staging schemas in under
 * live names in a single transaction. A failing call stores its reason in m_error, mostly through
 * fail(), and returns false, -1 or nullopt. Schema names are spliced into SQL text only after
 * isSchemaName has passed them. uriWithDatabase builds a connection URI for another database from
 * an existing one.
 */
#include "platform/server_schemas.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>

namespace zolvar::platform {

namespace {

std::string quoted(const std::string& name)
{
    return '"' + name + '"';
}

// A literal for a name isSchemaName() has let through: nothing in it needs escaping.
std::string literal(const std::string& name)
{
    return '\'' + name + '\'';
}

} // namespace

bool isSchemaName(std::string_view name)
{
    // A lowercase ASCII letter first, then letters, digits or underscores, at most 63 characters
    // in all: "staging_a1" passes, "1a" and "Live" do not.
    if (name.empty() || name.size() > 63 || !(name[0] >= 'a' && name[0] <= 'z'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

ServerSchemas::ServerSchemas(const std::string& uri, const std::string& password)
{
    // The password goes before the URI: a password the URI carries itself overrides it, as
    // the driver's connections have it.
    const char* keys[] = {"password", "dbname", nullptr};
    const char* values[] = {password.c_str(), uri.c_str(), nullptr};
    // With expand_dbname set to 1, libpq parses the dbname value as a full connection URI.
    PGconn* c = PQconnectdbParams(keys, values, 1);
    if (PQstatus(c) != CONNECTION_OK) {
        // libpq returns a null connection only when it runs out of memory.
        m_error = c ? PQerrorMessage(c) : "out of memory";
        // libpq messages end in a newline; trimming it keeps m_error on one line.
        while (!m_error.empty() && (m_error.back() == '\n' || m_error.back() == ' '))
            m_error.pop_back();
        PQfinish(c);
        return;
    }
    // m_conn is set only after a successful connect, so each later call tests it before using it.
    m_conn = c;
    // Nothing this connection says should show up as a notice on the administrator's terminal.
    exec("SET client_min_messages = warning");
}

ServerSchemas::~ServerSchemas()
{
    if (m_conn)
        PQfinish(m_conn);
}

bool ServerSchemas::fail(const std::string& what)
{
    // Returns false so that callers can write "return fail(...)".
    m_error = what;
    if (m_conn) {
        std::string text = PQerrorMessage(m_conn);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        if (!text.empty())
            m_error += ": " + text;
    }
    return false;
}

bool ServerSchemas::exec(const std::string& sql)
{
    if (!m_conn)
        return false;
    PGresult* r = PQexec(m_conn, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    // On failure the reason is the SQL text up to the first blank at or after position 12: "DROP
    // SCHEMA IF EXISTS ..." gives "DROP SCHEMA IF", and "BEGIN", which has no such blank, is kept
    // whole.
    return ok || fail(sql.substr(0, sql.find(' ', 12)));
}

std::optional<std::vector<std::string>> ServerSchemas::schemas(const std::string& regex)
{
    if (!m_conn)
        return std::nullopt;
    const char* params[] = {regex.c_str()};
    // The pattern goes in as a bound parameter, never as SQL text; "~" is a POSIX regular
    // expression match.
    PGresult* r = PQexecParams(m_conn, "SELECT nspname FROM pg_namespace WHERE nspname ~ $1 ORDER BY nspname", 1,
                               nullptr, params, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        fail("listing the schemas");
        return std::nullopt;
    }
    std::vector<std::string> out;
    for (int i = 0; i < PQntuples(r); ++i)
        out.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
}

long ServerSchemas::tableCount(const std::string& schema)
{
    if (!m_conn || !isSchemaName(schema))
        return fail("not a schema name: " + schema), -1;
    PGresult* r =
        PQexec(m_conn, ("SELECT count(*) FROM pg_tables WHERE schemaname = " + literal(schema)).c_str());
    long n = -1;
    // count(*) arrives as one row of text, which std::stol turns into the number.
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        n = std::stol(PQgetvalue(r, 0, 0));
    else
        fail("counting the tables of " + schema);
    PQclear(r);
    return n;
}

bool ServerSchemas::drop(const std::string& schema)
{
    if (!isSchemaName(schema))
        return fail("not a schema name: " + schema);
    return exec("DROP SCHEMA IF EXISTS " + quoted(schema) + " CASCADE");
}

bool ServerSchemas::promote(const std::vector<std::pair<std::string, std::string>>& stagingToLive,
                            int lockTimeoutSeconds)
{
    // Every pair is checked before BEGIN, so a single bad name changes nothing on the server.
    for (const auto& [staging, live] : stagingToLive)
        if (!isSchemaName(staging) || !isSchemaName(live))
            return fail("not a schema name: " + staging + " / " + live);
    if (!exec("BEGIN"))
        return false;
    // Sends ROLLBACK directly rather than through exec, and puts back the reason already stored in
    // m_error; it always returns false.
    const auto rollback = [&] {
        const std::string why = m_error;
        PGresult* r = PQexec(m_conn, "ROLLBACK");
        PQclear(r);
        m_error = why;
        return false;
    };
    // SET LOCAL lasts only until this transaction ends. Zero or a negative timeout becomes '1s',
    // because a lock_timeout of 0 would wait forever.
    if (!exec("SET LOCAL lock_timeout = '" + std::to_string(std::max(1, lockTimeoutSeconds)) + "s'"))
        return rollback();
    for (const auto& [staging, live] : stagingToLive) {
        // Every table of the live year is locked before it goes: a workstation's write in
        // flight ends first, and none starts on the old tables until the new ones are there.
        PGresult* r = PQexec(m_conn, ("SELECT tablename FROM pg_tables WHERE schemaname = " + literal(live) +
                                      " ORDER BY tablename")
                                         .c_str());
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            fail("listing the tables of " + live);
            return rollback();
        }
        std::string tables;
        for (int i = 0; i < PQntuples(r); ++i)
            tables += (i ? ", " : "") + quoted(live) + "." + quoted(PQgetvalue(r, i, 0));
        PQclear(r);
        // A live schema that has no tables, or does not exist, skips the lock.
        if (!tables.empty() && !exec("LOCK TABLE " + tables + " IN ACCESS EXCLUSIVE MODE"))
            return rollback();
        // Drop and rename run inside the one transaction, so either every pair is swapped or none
        // is.
        if (!exec("DROP SCHEMA IF EXISTS " + quoted(live) + " CASCADE") ||
            !exec("ALTER SCHEMA " + quoted(staging) + " RENAME TO " + quoted(live)))
            return rollback();
    }
    return exec("COMMIT") || rollback();
}

std::string uriWithDatabase(const std::string& uri, const std::string& database)
{
    char* msg = nullptr;
    PQconninfoOption* opts = PQconninfoParse(uri.c_str(), &msg);
    PQfreemem(msg);
    std::string out = "postgresql:///" + database;
    char sep = '?';
    // Every option that has a non-empty value is carried over as a query parameter, except dbname,
    // which the new path replaces. They come in the order libpq lists its options, joined by "&"
    // after the first "?".
    for (PQconninfoOption* o = opts; o && o->keyword; ++o) {
        if (!o->val || !*o->val || std::strcmp(o->keyword, "dbname") == 0)
            continue;
        out += sep;
        out += o->keyword;
        out += '=';
        out += o->val;
        sep = '&';
    }
    PQconninfoFree(opts);
    return out;
}

} // namespace zolvar::platform
