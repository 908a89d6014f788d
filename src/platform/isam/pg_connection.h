#pragma once

// The server engine's connections: one libpq connection per URI (and password) per thread,
// shared by every table of that URI the thread has open, so a transaction over several tables
// is one native transaction. Statements are prepared once per connection, by their SQL text.

#include "platform/isam/isam_error.h"

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::platform::isam::pg {

/** How long a statement waits for a lock another session holds (SQLite's busy timeout). */
inline constexpr int kLockTimeoutMs = 10000;

/** A PGresult, cleared with the object. */
class Result {
public:
    Result() = default;
    explicit Result(PGresult* r) : m_r(r) {}
    ~Result() { PQclear(m_r); }
    Result(Result&& o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    Result& operator=(Result&& o) noexcept
    {
        if (this != &o) {
            PQclear(m_r);
            m_r = o.m_r;
            o.m_r = nullptr;
        }
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    PGresult* get() const { return m_r; }
    bool ok() const
    {
        const auto s = PQresultStatus(m_r);
        return m_r && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK || s == PGRES_SINGLE_TUPLE);
    }
    int rows() const { return m_r ? PQntuples(m_r) : 0; }
    bool null(int row, int col) const { return PQgetisnull(m_r, row, col) != 0; }
    std::string_view text(int row, int col) const
    {
        return {PQgetvalue(m_r, row, col), static_cast<std::size_t>(PQgetlength(m_r, row, col))};
    }
    std::int64_t integer(int row, int col) const;
    double real(int row, int col) const;
    /** Rows changed by an UPDATE/DELETE/INSERT. */
    std::int64_t changed() const;

private:
    PGresult* m_r = nullptr;
};

/** Parameters of one statement: text values, or binary for bytea (sort keys). */
struct Params {
    std::vector<std::string> values;
    std::vector<int> binary;

    void text(std::string v)
    {
        values.push_back(std::move(v));
        binary.push_back(0);
    }
    void bytes(std::string v)
    {
        values.push_back(std::move(v));
        binary.push_back(1);
    }
    void integer(std::int64_t v) { text(std::to_string(v)); }
    void real(double v);
    void clear()
    {
        values.clear();
        binary.clear();
    }
};

/**
 * One server session. Obtained through Connection::shared() (the thread's connection for a URI)
 * or Connection::open() (a private one: a snapshot, a streamed pass). Every failing call maps
 * the server's SQLSTATE to a driver code and leaves the server's own text in the Error.
 * A connection found broken is re-established by the next call that needs it, unless a
 * transaction was open on it (that transaction is lost and the caller is told so).
 */
class Connection {
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /** The calling thread's connection for `uri` (the owner password is the password when the
     *  URI has none); made on first use, shared while anyone holds it. */
    static std::shared_ptr<Connection> shared(const std::string& uri, std::string_view password, Error& err);
    /** A private connection. */
    static std::unique_ptr<Connection> open(const std::string& uri, std::string_view password, Error& err);

    /** Usable now (reconnects a broken connection outside a transaction). */
    int ensure(Error& err);

    /** Run a statement, prepared once per connection. Null params = none. */
    Result run(const std::string& sql, const Params* params, Error& err, int& rc);
    /** Run plain SQL (several statements allowed, no parameters). */
    int exec(const std::string& sql, Error& err);
    /** The server's EXPLAIN of every statement prepared here: "SQL => plan". */
    std::vector<std::string> plans();

    PGconn* raw() const { return m_conn; }
    bool broken() const { return !m_conn || PQstatus(m_conn) != CONNECTION_OK; }

    // ---- transactions: depth 0 = autocommit, 1 = a transaction, more = savepoints
    int depth = 0;
    /** BEGIN (`how` after BEGIN, e.g. "ISOLATION LEVEL REPEATABLE READ READ ONLY"). */
    int begin(Error& err, std::string_view how = {});
    int commit(Error& err);
    void rollback();

    // ---- who has which table open (session advisory locks, counted per table)
    /** Take the open lock of a table: shared for normal work, exclusive for re-indexing.
     *  AccessDenied when another session or another open of this one holds it against us. */
    int lockTable(std::int64_t key, bool exclusive, Error& err);
    void unlockTable(std::int64_t key, bool exclusive);

    const std::string& uri() const { return m_uri; }

    /** Map a failed result (or the connection's state) to a driver code in err. */
    int fail(Error& err, PGresult* r);

private:
    Connection() = default;
    int connect(Error& err);

    std::string m_uri;
    std::string m_password;
    PGconn* m_conn = nullptr;
    std::map<std::string, std::string> m_prepared; // SQL -> statement name
    struct Held {
        int shared = 0;
        int exclusive = 0;
    };
    std::map<std::int64_t, Held> m_locks;
};

/** The advisory-lock key of a table: schema and table name hashed. */
std::int64_t tableLockKey(std::string_view schema, std::string_view table);

} // namespace zolvar::platform::isam::pg
