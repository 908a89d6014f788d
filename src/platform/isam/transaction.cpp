#include "platform/isam/transaction.h"

#include "platform/isam/connection.h"
#include "platform/isam/isam_file.h"
#include "platform/isam/pg_connection.h"
#include "platform/isam/transaction_access.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zolvar::platform::isam {

namespace detail {

namespace {

// A connection with several table files attached, kept after its transaction so that the next
// transaction over the same files (the next line of a document) does not open, attach and
// prepare everything again. Forgotten as soon as one of its files closes.
struct SharedConnection {
    std::vector<IsamFile*> files; // in lock order; files[0] is the main database
    std::vector<std::string> paths;
    sqlite3* db = nullptr;
    StatementMap statements;

    SharedConnection() = default;
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;
    ~SharedConnection()
    {
        statements.clear();
        sqlite3_close(db);
    }
};

constexpr std::size_t kIdleConnections = 4;

// One thread runs the program; a thread of its own (a test, a tool) gets its own pool.
// The pool goes at thread exit, before static objects: a file closed by a static owner after
// that (a store kept for a whole run) must not touch it, hence the flag, which is trivially
// destructible and so stays readable to the end.
thread_local bool t_idleGone = false;
struct IdlePool : std::vector<std::unique_ptr<SharedConnection>> {
    ~IdlePool()
    {
        clear();
        t_idleGone = true;
    }
};
thread_local IdlePool t_idle;

std::string aliasOf(std::size_t i)
{
    return i == 0 ? std::string("main") : "z" + std::to_string(i);
}

std::string quotedSchema(std::size_t i)
{
    return "\"" + aliasOf(i) + "\".";
}

int fail(Error& e, int code, std::string text)
{
    e.clear();
    e.code = code;
    e.fsText = std::move(text);
    return code;
}

int sqliteFail(Error& e, sqlite3* db, int rc, const char* what)
{
    e.clear();
    e.fsCode = rc;
    e.fsText = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    const int primary = rc & 0xFF;
    e.code = (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) ? AccessDenied : FileSystemError;
    return e.code;
}

std::unique_ptr<SharedConnection> takeConnection(const std::vector<IsamFile*>& files, Error& err)
{
    std::vector<std::string> paths;
    for (IsamFile* f : files)
        paths.push_back(f->path());
    for (auto it = t_idle.begin(); !t_idleGone && it != t_idle.end(); ++it) {
        if ((*it)->files == files && (*it)->paths == paths) {
            auto c = std::move(*it);
            t_idle.erase(it);
            return c;
        }
    }
    auto c = std::make_unique<SharedConnection>();
    c->files = files;
    c->paths = paths;
    int rc = sqlite3_open_v2(paths[0].c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqliteFail(err, c->db, rc, "open");
        return nullptr;
    }
    configureConnection(c->db);
    for (std::size_t i = 1; i < paths.size(); ++i) {
        sqlite3_stmt* s = nullptr;
        const std::string sql = "ATTACH DATABASE ?1 AS " + aliasOf(i);
        rc = sqlite3_prepare_v2(c->db, sql.c_str(), -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(s, 1, paths[i].c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(s);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        sqlite3_finalize(s);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(c->db, ("PRAGMA " + aliasOf(i) + ".synchronous=FULL").c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqliteFail(err, c->db, rc, "attach");
            return nullptr;
        }
    }
    return c;
}

void giveBack(std::unique_ptr<SharedConnection> c)
{
    if (!c || t_idleGone)
        return;
    if (t_idle.size() >= kIdleConnections)
        t_idle.erase(t_idle.begin());
    t_idle.push_back(std::move(c));
}

} // namespace

struct Member {
    IsamFile* file;
    bool wasStreaming;
    bool closed = false;
};

struct Level {
    std::vector<CursorState> cursors; // one per member, as at the start of the level
    Error failure;                    // the first write that failed on this level
};

struct Group {
    std::vector<Member> members;
    std::unique_ptr<SharedConnection> shared; // null when the one file's own connection is used
    sqlite3* db = nullptr;
    // Server tables: the session they share, held until the transaction ends even when its
    // tables close meanwhile.
    std::shared_ptr<pg::Connection> pg;
    bool pgNested = false;        // begun as a savepoint of a transaction already open there
    std::vector<Level> levels; // levels[0] the transaction, then one per savepoint

    bool holds(const IsamFile* f) const
    {
        return std::any_of(members.begin(), members.end(), [&](const Member& m) { return m.file == f; });
    }
    void snapshot(Level& level) const
    {
        level.cursors.clear();
        for (const Member& m : members)
            level.cursors.push_back(m.closed ? CursorState{} : Access::cursor(*m.file));
    }
    void restore(const Level& level)
    {
        for (std::size_t i = 0; i < members.size(); ++i)
            if (!members[i].closed)
                Access::restore(*members[i].file, level.cursors[i]);
    }
};

void Access::writeFailed(IsamFile& f, const Error& e)
{
    Group* g = group(f);
    if (!g || g->levels.empty())
        return;
    Error& failure = g->levels.back().failure;
    if (failure.code == NoError)
        failure = e.code == NoError ? Error{FileSystemError, "write failed", 0, {}} : e;
    // The server refuses every further statement of a transaction after a failed one; the
    // level will not commit anyway, so it goes back to its start and reads go on working.
    if (g->pg && g->pg->depth > 0) {
        Error ignored;
        g->pg->exec("ROLLBACK TO zolvar_sp" + std::to_string(g->levels.size() - 1), ignored);
        g->restore(g->levels.back());
    }
}

void Access::leaveOnClose(IsamFile& f)
{
    if (Group* g = group(f)) {
        for (Member& m : g->members)
            if (m.file == &f)
                m.closed = true;
        for (Level& level : g->levels)
            if (level.failure.code == NoError)
                level.failure = Error{FileNotOpen, "a file of the transaction was closed", 0, {}};
        bind(f, nullptr, nullptr, nullptr, {});
        // A transaction on the file's own connection ends with that connection.
        if (!g->shared && !g->pg)
            g->db = nullptr;
    }
    // A kept connection must not outlive one of its files: the name may next be opened as
    // another file.
    if (!t_idleGone)
        std::erase_if(t_idle, [&](const std::unique_ptr<SharedConnection>& c) {
        return std::find(c->files.begin(), c->files.end(), &f) != c->files.end();
    });
}

} // namespace detail

using detail::Access;
using detail::Group;

Transaction::Transaction(std::initializer_list<IsamFile*> files)
{
    begin(std::span<IsamFile* const>(files.begin(), files.size()));
}

Transaction::Transaction(std::span<IsamFile* const> files)
{
    begin(files);
}

Transaction::Transaction(Transaction&& other) noexcept
    : m_group(other.m_group), m_depth(other.m_depth), m_status(other.m_status), m_error(std::move(other.m_error))
{
    other.m_group = nullptr;
}

Transaction::~Transaction()
{
    if (m_group)
        end(false);
}

void Transaction::begin(std::span<IsamFile* const> requested)
{
    // The files once each, in the order every workstation locks them: by path.
    std::vector<IsamFile*> files;
    for (IsamFile* f : requested)
        if (f && std::find(files.begin(), files.end(), f) == files.end())
            files.push_back(f);
    if (files.empty()) {
        m_status = detail::fail(m_error, FileNotOpen, "a transaction needs at least one file");
        return;
    }
    for (IsamFile* f : files)
        if (!f->isOpen()) {
            m_status = detail::fail(m_error, FileNotOpen, "a file of the transaction is not open");
            return;
        }
    std::sort(files.begin(), files.end(), [](const IsamFile* a, const IsamFile* b) { return a->path() < b->path(); });
    // Server tables commit through their session; table files through SQLite: no commit can
    // span the two, so such a transaction is refused rather than made half atomic.
    const std::shared_ptr<pg::Connection> server = Access::serverConnection(*files.front());
    for (IsamFile* f : files)
        if (Access::serverConnection(*f) != server) {
            m_status = detail::fail(m_error, FileSystemError,
                                    server && Access::serverConnection(*f)
                                        ? "a transaction cannot span tables of two server connections"
                                        : "a transaction cannot mix tables on a server with table files");
            return;
        }

    // Inside an open transaction: a savepoint of it, if it holds every file.
    Group* outer = Access::group(*files.front());
    for (IsamFile* f : files) {
        Group* g = Access::group(*f);
        if (g != outer || (outer && !outer->holds(f))) {
            m_status = detail::fail(m_error, FileSystemError,
                                    "a nested transaction may only use the files of the transaction around it");
            return;
        }
    }
    if (outer && !outer->db && !outer->pg) {
        m_status = detail::fail(m_error, FileNotOpen, "a file of the transaction was closed");
        return;
    }
    if (outer) {
        const std::string name = "zolvar_sp" + std::to_string(outer->levels.size());
        if (outer->pg) {
            if (outer->pg->exec("SAVEPOINT " + name, m_error) != NoError) {
                m_status = m_error.code;
                return;
            }
        } else if (const int rc = sqlite3_exec(outer->db, ("SAVEPOINT " + name).c_str(), nullptr, nullptr, nullptr);
                   rc != SQLITE_OK) {
            m_status = detail::sqliteFail(m_error, outer->db, rc, "savepoint");
            return;
        }
        outer->levels.emplace_back();
        outer->snapshot(outer->levels.back());
        m_group = outer;
        m_depth = static_cast<int>(outer->levels.size()) - 1;
        return;
    }

    auto g = std::make_unique<Group>();
    for (IsamFile* f : files)
        g->members.push_back({f, false});
    // A streamed pass of one of the files commits what it has written so far; it goes on after
    // the transaction.
    for (detail::Member& m : g->members)
        m.wasStreaming = Access::endStream(*m.file);
    auto resumeStreams = [&] {
        for (detail::Member& m : g->members)
            if (m.wasStreaming)
                Access::resumeStream(*m.file);
    };

    if (server) {
        // One native transaction on the session the tables share. The tables are locked at its
        // start against every other writer (SHARE ROW EXCLUSIVE: readers go on, a second writer
        // waits up to the lock timeout), in path order, so two stations never wait for each
        // other in a circle and a read-check-write of a stock row is never interleaved.
        g->pg = server;
        std::string tables;
        for (IsamFile* f : files)
            tables += (tables.empty() ? "" : ", ") + Access::serverTable(*f);
        int rc = NoError;
        if (server->depth > 0) {
            // Tables of another transaction's session: a savepoint of that transaction.
            g->pgNested = true;
            rc = server->exec("SAVEPOINT zolvar_g" + std::to_string(server->depth), m_error);
            if (rc == NoError)
                ++server->depth;
            if (rc == NoError)
                rc = server->exec("LOCK TABLE " + tables + " IN SHARE ROW EXCLUSIVE MODE; SAVEPOINT zolvar_sp0", m_error);
        } else {
            // One round trip: begin, lock, and the level's savepoint.
            rc = server->begin(m_error, "ISOLATION LEVEL READ COMMITTED; LOCK TABLE " + tables +
                                            " IN SHARE ROW EXCLUSIVE MODE; SAVEPOINT zolvar_sp0");
        }
        if (rc != NoError) {
            m_status = rc;
            if (g->pgNested) {
                if (server->depth > 1) {
                    --server->depth;
                    Error ignored;
                    server->exec("ROLLBACK TO zolvar_g" + std::to_string(server->depth) + "; RELEASE zolvar_g" +
                                     std::to_string(server->depth),
                                 ignored);
                }
            } else {
                server->rollback();
            }
            resumeStreams();
            return;
        }
        g->levels.emplace_back();
        g->snapshot(g->levels.back());
        for (IsamFile* f : files)
            Access::bind(*f, g.get(), nullptr, nullptr, {});
        m_group = g.release();
        return;
    }
    if (files.size() == 1) {
        g->db = Access::ownConnection(*files.front());
    } else {
        g->shared = detail::takeConnection(files, m_error);
        if (!g->shared) {
            m_status = m_error.code;
            resumeStreams();
            return;
        }
        g->db = g->shared->db;
    }
    const int rc = sqlite3_exec(g->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        m_status = detail::sqliteFail(m_error, g->db, rc, "begin");
        detail::giveBack(std::move(g->shared));
        resumeStreams();
        return;
    }
    g->levels.emplace_back();
    g->snapshot(g->levels.back());
    for (std::size_t i = 0; i < g->members.size(); ++i) {
        IsamFile& f = *g->members[i].file;
        if (g->shared)
            Access::bind(f, g.get(), g->db, &g->shared->statements, detail::quotedSchema(i));
        else
            Access::bind(f, g.get(), g->db, nullptr, {});
    }
    m_group = g.release();
}

int Transaction::commit()
{
    if (!m_group)
        return m_status != NoError ? m_status : NoError;
    Group& g = *m_group;
    const Error failure = g.levels[static_cast<std::size_t>(m_depth)].failure;
    if (failure.code != NoError) {
        m_error = failure;
        end(false);
        return m_error.code;
    }
    if (!g.db && !g.pg) {
        detail::fail(m_error, FileNotOpen, "a file of the transaction was closed");
        end(false);
        return m_error.code;
    }
    if (g.pg) {
        int rc = NoError;
        if (m_depth > 0) {
            rc = g.pg->exec("RELEASE zolvar_sp" + std::to_string(m_depth), m_error);
            if (rc != NoError) {
                end(false);
                return rc;
            }
            g.levels.pop_back();
            m_group = nullptr;
            return NoError;
        }
        if (g.pgNested) {
            rc = g.pg->exec("RELEASE zolvar_g" + std::to_string(g.pg->depth - 1), m_error);
            if (rc == NoError)
                --g.pg->depth;
        } else if (g.pg->depth == 0) {
            rc = detail::fail(m_error, FileSystemError, "the transaction was rolled back");
        } else {
            rc = g.pg->commit(m_error);
        }
        if (rc != NoError) {
            end(false);
            return rc;
        }
        end(true);
        return NoError;
    }
    if (m_depth > 0) {
        const std::string name = "zolvar_sp" + std::to_string(m_depth);
        const int rc = sqlite3_exec(g.db, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            detail::sqliteFail(m_error, g.db, rc, "release");
            end(false);
            return m_error.code;
        }
        // What failed inside stays the outer level's concern only through its own writes.
        g.levels.pop_back();
        m_group = nullptr;
        return NoError;
    }
    if (sqlite3_get_autocommit(g.db)) {
        detail::fail(m_error, FileSystemError, "the transaction was rolled back");
        end(false);
        return m_error.code;
    }
    const int rc = sqlite3_exec(g.db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        detail::sqliteFail(m_error, g.db, rc, "commit");
        end(false);
        return m_error.code;
    }
    end(true);
    return NoError;
}

void Transaction::rollback()
{
    if (m_group)
        end(false);
}

void Transaction::end(bool committed)
{
    Group* g = m_group;
    m_group = nullptr;
    if (m_depth > 0) {
        // Only a savepoint: undo its part, the transaction around it goes on.
        const std::string name = "zolvar_sp" + std::to_string(m_depth);
        Error ignored;
        if (g->pg)
            g->pg->exec("ROLLBACK TO " + name + "; RELEASE " + name, ignored);
        else if (g->db)
            sqlite3_exec(g->db, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
        g->restore(g->levels[static_cast<std::size_t>(m_depth)]);
        g->levels.resize(static_cast<std::size_t>(m_depth));
        return;
    }
    if (!committed && g->pg) {
        if (g->pgNested) {
            if (g->pg->depth > 1) {
                --g->pg->depth;
                Error ignored;
                g->pg->exec("ROLLBACK TO zolvar_g" + std::to_string(g->pg->depth) + "; RELEASE zolvar_g" +
                                std::to_string(g->pg->depth),
                            ignored);
            }
        } else {
            g->pg->rollback();
        }
        g->restore(g->levels.front());
    } else if (!committed) {
        if (g->db && !sqlite3_get_autocommit(g->db))
            sqlite3_exec(g->db, "ROLLBACK", nullptr, nullptr, nullptr);
        g->restore(g->levels.front());
    }
    for (detail::Member& m : g->members)
        if (!m.closed)
            Access::bind(*m.file, nullptr, nullptr, nullptr, {});
    for (detail::Member& m : g->members)
        if (!m.closed && m.wasStreaming)
            Access::resumeStream(*m.file);
    // A file closed meanwhile took the kept connection's reason to exist with it.
    const bool anyClosed = std::any_of(g->members.begin(), g->members.end(), [](const auto& m) { return m.closed; });
    if (!anyClosed)
        detail::giveBack(std::move(g->shared));
    delete g;
}

} // namespace zolvar::platform::isam
