#pragma once

// The administrator's work on a PostgreSQL database that holds a working directory's years:
// which year schemas are there, and putting a freshly copied year in place of the live one in
// one server transaction. The tables themselves are read and written only through the
// keyed-table driver; this knows schemas, never records.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct pg_conn;

namespace zolvar::platform {

/**
 * One connection to the database of a server data path, for schema-level work.
 *
 * Schema names must be SQL identifiers of lower-case Latin letters, digits and '_' (what the
 * driver makes of a year folder); any other name is refused before it reaches a statement.
 * Every failure leaves error() with the server's text and changes nothing.
 */
class ServerSchemas {
public:
    /** Connects at once; `password` is the role's password (empty: the URI's, or none). */
    ServerSchemas(const std::string& uri, const std::string& password);
    ~ServerSchemas();
    ServerSchemas(const ServerSchemas&) = delete;
    ServerSchemas& operator=(const ServerSchemas&) = delete;

    bool connected() const { return m_conn != nullptr; }
    /** The last failure, UTF-8. */
    const std::string& error() const { return m_error; }

    /** The schemas whose name matches the POSIX regular expression, sorted; nullopt on failure. */
    std::optional<std::vector<std::string>> schemas(const std::string& regex);
    /** The number of tables in a schema (0 when it does not exist); -1 on failure. */
    long tableCount(const std::string& schema);
    /** Drop a schema with everything in it; true when it is gone (or was never there). */
    bool drop(const std::string& schema);

    /**
     * In one transaction, for every (staging, live) pair: wait for every table of the live
     * schema to be free (workstations' transactions end first; at most lockTimeoutSeconds),
     * drop the live schema, and rename the staging schema to the live name. All pairs or none.
     */
    bool promote(const std::vector<std::pair<std::string, std::string>>& stagingToLive, int lockTimeoutSeconds = 60);

private:
    bool exec(const std::string& sql);
    bool fail(const std::string& what);

    pg_conn* m_conn = nullptr;
    std::string m_error;
};

/** The connection URI of another database on the same server: host, port, role, password and
 *  the other options of `uri` kept, the database replaced (a server's administration database
 *  to a shop's, a test's or a benchmark's). */
std::string uriWithDatabase(const std::string& uri, const std::string& database);

/** True for a name ServerSchemas accepts: [a-z][a-z0-9_]*, at most 63 characters. */
bool isSchemaName(std::string_view name);

} // namespace zolvar::platform
