/*
 * Keeps one libpq connection per thread for each URI and password pair, shared by every table
 * opened through it; it runs statements, prepares each SQL text once under a generated name, and
 * maps server SQLSTATEs onto the driver's error codes. Connection::shared hands out the cached
 * connection while some holder keeps it alive. Before each statement, ensure() reconnects a broken
 * session, unless a transaction was open, in which case the loss is reported instead. Table opens
 * take session-level advisory locks keyed by tableLockKey and counted per key in m_locks;
 * connect() takes those locks again after a reconnect.
 */
#include "platform/isam/pg_connection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zolvar::platform::isam::pg {

namespace {

// Weak pointers let a connection close when its last holder drops it; the stale entry stays in the
// map and is refilled by the next shared() call. Being thread_local, no connection is handed to a
// second thread.
struct ThreadConnections {
    std::map<std::string, std::weak_ptr<Connection>> byKey;
};
thread_local ThreadConnections t_connections;

// The URI's own password, if it carries one (user:pass@ or ?password=).
bool uriHasPassword(const std::string& uri)
{
    // On a URI that does not parse, opts is null, the loop never runs and the answer is false.
    char* msg = nullptr;
    PQconninfoOption* opts = PQconninfoParse(uri.c_str(), &msg);
    PQfreemem(msg);
    bool has = false;
    for (PQconninfoOption* o = opts; o && o->keyword; ++o)
        if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val)
            has = true;
    PQconninfoFree(opts);
    return has;
}

// The server's and libpq's texts come over several lines with tab indents; they end up in a
// one-line message between brackets, so every run of blanks becomes one space.
std::string trimmed(const char* s)
{
    std::string out;
    bool blank = false;
    // Leading and trailing blanks vanish, because a space is only written before a further
    // character of a non-empty text; "ERROR:\n\tdetail  x\n" becomes "ERROR: detail x".
    for (const char* p = s ? s : ""; *p; ++p) {
        if (*p == '\n' || *p == '\r' || *p == '\t' || *p == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += *p;
    }
    return out;
}

} // namespace

// A field that is not a number, or SQL NULL (libpq gives an empty string), reads as 0.
std::int64_t Result::integer(int row, int col) const
{
    return std::strtoll(PQgetvalue(m_r, row, col), nullptr, 10);
}

double Result::real(int row, int col) const
{
    return std::strtod(PQgetvalue(m_r, row, col), nullptr);
}

// PQcmdTuples is empty for commands that report no row count, and that counts as 0 changed rows.
std::int64_t Result::changed() const
{
    const char* n = PQcmdTuples(m_r);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

void Params::real(double v)
{
    // 17 significant digits: the server gives back exactly the double sent.
    char buf[40];
    // For example, 0.1 is sent as "0.10000000000000001".
    std::snprintf(buf, sizeof buf, "%.17g", v);
    text(buf);
}

std::int64_t tableLockKey(std::string_view schema, std::string_view table)
{
    // 64-bit FNV-1a over "zolvar:schema.table", reinterpreted as the signed bigint that the
    // advisory lock functions take; every session hashing the same names gets the same key.
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    auto add = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    add("zolvar:");
    add(schema);
    add(".");
    add(table);
    return static_cast<std::int64_t>(h);
}

Connection::~Connection()
{
    if (m_conn)
        PQfinish(m_conn);
}

std::shared_ptr<Connection> Connection::shared(const std::string& uri, std::string_view password, Error& err)
{
    // The password is part of the key, so one URI opened with two different owner passwords gets
    // two connections.
    const std::string key = uri + '\n' + std::string(password);
    auto& slot = t_connections.byKey[key];
    if (auto c = slot.lock())
        return c;
    // On failure the slot stays empty and null is returned, with err filled in by open().
    auto c = std::shared_ptr<Connection>(open(uri, password, err).release());
    if (c)
        slot = c;
    return c;
}

std::unique_ptr<Connection> Connection::open(const std::string& uri, std::string_view password, Error& err)
{
    std::unique_ptr<Connection> c(new Connection);
    c->m_uri = uri;
    // Without a password of its own, the URI logs in with the owner password: the data are then
    // protected by the server's role, not only by the hash the driver checks.
    if (!password.empty() && !uriHasPassword(uri))
        c->m_password = password;
    // A failed connect leaves err set and yields null; the half-built object is freed with the
    // unique_ptr.
    if (c->connect(err) != NoError)
        return nullptr;
    return c;
}

// This also serves as the reconnect: the old session is finished, and with it go its prepared
// statements (hence the cleared name map) and any open transaction (hence depth 0).
int Connection::connect(Error& err)
{
    if (m_conn)
        PQfinish(m_conn);
    m_prepared.clear();
    depth = 0;
    std::vector<const char*> keys{"dbname", "application_name"};
    std::vector<const char*> values{m_uri.c_str(), "zolvar"};
    if (!m_password.empty()) {
        keys.push_back("password");
        values.push_back(m_password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 (expand_dbname) makes libpq read the URI given as dbname as a full connection
    // string.
    m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        err.clear();
        err.code = FileSystemError;
        err.fsText = trimmed(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        return err.code;
    }
    // A write that meets another session's lock waits as long as SQLite's busy timeout, then
    // gives up with AccessDenied. Notices (an index that already exists) are not the user's.
    const std::string setup = "SET lock_timeout = " + std::to_string(kLockTimeoutMs) +
                              "; SET client_min_messages = warning; SET extra_float_digits = 1";
    if (exec(setup, err) != NoError)
        return err.code;
    // Open tables keep their locks across a reconnect.
    for (auto& [k, held] : m_locks) {
        // Entries whose counts are both zero hold no server lock and are skipped.
        if (held.shared == 0 && held.exclusive == 0)
            continue;
        const std::string sql = std::string("SELECT ") +
                                (held.exclusive ? "pg_try_advisory_lock(" : "pg_try_advisory_lock_shared(") +
                                std::to_string(k) + ")";
        // Try-locks never wait. If another session took a table while this one was gone, connect()
        // stops with AccessDenied and does not retake the remaining locks.
        Result r(PQexec(m_conn, sql.c_str()));
        if (!r.ok() || r.text(0, 0) != "t") {
            err.clear();
            err.code = AccessDenied;
            err.fsText = "the connection was lost and another program took a table meanwhile";
            return err.code;
        }
    }
    return NoError;
}

int Connection::ensure(Error& err)
{
    if (!broken())
        return NoError;
    // A reconnect inside a transaction would quietly drop the writes already made in it, so the
    // loss is reported instead.
    if (depth > 0) {
        err.clear();
        err.code = FileSystemError;
        err.fsText = "the connection to the server was lost; the transaction was rolled back";
        return err.code;
    }
    return connect(err);
}

int Connection::fail(Error& err, PGresult* r)
{
    err.clear();
    // When r is null (the call got no result at all), the code stays empty, the connection's own
    // message is used, and the error becomes FileSystemError.
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    err.fsText = trimmed(r && PQresultErrorMessage(r)[0] ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
    // SQLSTATE 23505 is a unique violation; 55P03, 40P01, 40001 and 57014 are a lock timeout, a
    // deadlock, a serialization failure and a cancelled query; 42P01 is an undefined table, 3F000
    // an undefined schema, and XX001/XX002 are data or index corruption.
    if (code == "23505") {
        err.code = DuplicateKey;
        if (const char* c = PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME))
            err.keyName = c; // the index name; the table maps it to the key
    } else if (code == "55P03" || code == "40P01" || code == "40001" || code == "57014") {
        err.code = AccessDenied;
    } else if (code == "42P01") {
        err.code = FileNotFound;
    } else if (code == "3F000") {
        err.code = PathNotFound;
    } else if (code == "XX001" || code == "XX002") {
        err.code = KeysNeedRebuilding;
    } else {
        err.code = FileSystemError;
    }
    // A lost connection took its transaction with it.
    if (broken())
        depth = 0;
    return err.code;
}

Result Connection::run(const std::string& sql, const Params* params, Error& err, int& rc)
{
    rc = ensure(err);
    if (rc != NoError)
        return {};
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        // Names run z1, z2, …; they stay unique because m_prepared only grows until connect()
        // clears it.
        const std::string name = "z" + std::to_string(m_prepared.size() + 1);
        Result p(PQprepare(m_conn, name.c_str(), sql.c_str(), 0, nullptr));
        if (!p.ok()) {
            rc = fail(err, p.get());
            return {};
        }
        it = m_prepared.emplace(sql, name).first;
    }
    const int n = params ? static_cast<int>(params->values.size()) : 0;
    std::vector<const char*> values(static_cast<std::size_t>(n));
    std::vector<int> lengths(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        values[static_cast<std::size_t>(i)] = params->values[static_cast<std::size_t>(i)].data();
        lengths[static_cast<std::size_t>(i)] = static_cast<int>(params->values[static_cast<std::size_t>(i)].size());
    }
    // Each parameter goes with its byte length and its binary flag; results always come back as
    // text (the final 0).
    Result r(PQexecPrepared(m_conn, it->second.c_str(), n, values.data(), lengths.data(),
                            params ? params->binary.data() : nullptr, 0));
    if (!r.ok()) {
        rc = fail(err, r.get());
        return {};
    }
    rc = NoError;
    return r;
}

int Connection::exec(const std::string& sql, Error& err)
{
    if (const int rc = ensure(err); rc != NoError)
        return rc;
    // Unlike run(), PQexec takes several statements in one string, as in the setup line, but no
    // parameters.
    Result r(PQexec(m_conn, sql.c_str()));
    if (!r.ok())
        return fail(err, r.get());
    return NoError;
}

std::vector<std::string> Connection::plans()
{
    std::vector<std::string> out;
    if (broken())
        return out;
    // The generic plan, the one a prepared statement settles on: the parameters stay unknown.
    Result(PQexec(m_conn, "SET plan_cache_mode = force_generic_plan"));
    for (const auto& [sql, name] : m_prepared) {
        std::string text = sql + " =>";
        Result d(PQdescribePrepared(m_conn, name.c_str()));
        std::string args;
        for (int i = 0; d.ok() && i < PQnparams(d.get()); ++i)
            args += i ? ", NULL" : "(NULL";
        if (!args.empty())
            args += ")";
        Result r(PQexec(m_conn, ("EXPLAIN EXECUTE " + name + args).c_str()));
        if (!r.ok()) {
            text += " | " + trimmed(PQresultErrorMessage(r.get()));
        } else {
            for (int i = 0; i < r.rows(); ++i)
                text += " | " + std::string(r.text(i, 0));
        }
        out.push_back(std::move(text));
    }
    // Restores the normal plan choice for the statements that run after this.
    Result(PQexec(m_conn, "RESET plan_cache_mode"));
    return out;
}

int Connection::begin(Error& err, std::string_view how)
{
    const int rc = exec("BEGIN " + std::string(how), err);
    // depth acts as a flag (0 or 1), set only when BEGIN succeeded.
    if (rc == NoError)
        depth = 1;
    return rc;
}

int Connection::commit(Error& err)
{
    const int rc = exec("COMMIT", err);
    // Cleared whether or not the commit worked. A failure on a live session gets an explicit
    // ROLLBACK, so the session is left idle.
    depth = 0;
    if (rc != NoError && !broken()) {
        Result r(PQexec(m_conn, "ROLLBACK"));
    }
    return rc;
}

void Connection::rollback()
{
    // A ROLLBACK is sent only when the session really is in a transaction, open or failed; errors
    // are not reported.
    if (!broken() && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
        Result r(PQexec(m_conn, "ROLLBACK"));
    }
    depth = 0;
}

int Connection::lockTable(std::int64_t key, bool exclusive, Error& err)
{
    Held& held = m_locks[key];
    // Opens of this session count among themselves: the server's locks do not conflict inside
    // one session.
    if ((exclusive && (held.shared > 0 || held.exclusive > 0)) || (!exclusive && held.exclusive > 0)) {
        err.clear();
        err.code = AccessDenied;
        err.fsText = "the file is in use by another program";
        return err.code;
    }
    // The server lock is only taken on the first open of its kind, when the count goes from 0 to
    // 1.
    if ((exclusive ? held.exclusive : held.shared) == 0) {
        Params p;
        p.integer(key);
        int rc = NoError;
        Result r = run(exclusive ? "SELECT pg_try_advisory_lock($1::bigint)" : "SELECT pg_try_advisory_lock_shared($1::bigint)",
                       &p, err, rc);
        if (rc != NoError)
            return rc;
        if (r.text(0, 0) != "t") {
            err.clear();
            err.code = AccessDenied;
            err.fsText = "the file is in use by another program";
            return err.code;
        }
    }
    ++(exclusive ? held.exclusive : held.shared);
    return NoError;
}

void Connection::unlockTable(std::int64_t key, bool exclusive)
{
    auto it = m_locks.find(key);
    if (it == m_locks.end())
        return;
    int& n = exclusive ? it->second.exclusive : it->second.shared;
    // The server lock is released only when the last open of its kind goes, and only on a live
    // session; a lost session has already dropped its locks.
    if (n > 0 && --n == 0 && !broken()) {
        const std::string sql = std::string("SELECT ") + (exclusive ? "pg_advisory_unlock(" : "pg_advisory_unlock_shared(") +
                                std::to_string(key) + ")";
        Result r(PQexec(m_conn, sql.c_str()));
    }
    if (it->second.shared == 0 && it->second.exclusive == 0)
        m_locks.erase(it);
}

} // namespace zolvar::platform::isam::pg
