#pragma once

#include "platform/isam/isam_error.h"

#include <initializer_list>
#include <memory>
#include <span>

namespace zolvar::platform::isam {

class IsamFile;
namespace detail {
struct Group;
}

/**
 * One all-or-nothing transaction over one or more open table files.
 *
 * A document line and the stock row it moves live in two files; a crash between two commits
 * would leave one without the other. A Transaction puts every file it names on one SQLite
 * connection (the first file as the main database, the others ATTACHed) and begins with
 * BEGIN IMMEDIATE there, so all of its writes commit together through SQLite's multi-file
 * commit, or none does. While it lives, every read and write of those IsamFile objects goes
 * through that connection: a walk started before goes on, and a read sees the transaction's own
 * writes.
 *
 * - Begin in the constructor, commit() when told, roll back in the destructor (RAII).
 * - Nesting: a Transaction over files that are all already in an open transaction becomes a
 *   savepoint of it (commit() releases it, the destructor rolls back only its own part). A
 *   nested transaction cannot add a file the outer one does not hold (SQLite cannot attach
 *   inside a transaction): status() says so.
 * - BEGIN IMMEDIATE takes the write lock of every file at once, in the order of their paths,
 *   so a second workstation waits (busy timeout) instead of failing half-way, and two
 *   workstations locking the same files never wait for each other in a circle.
 * - A write that fails inside the transaction marks it: commit() then refuses, rolls back and
 *   returns that error, so a caller cannot commit half an operation by overlooking an error.
 * - On rollback every file's walk and current record are put back as they were at the start.
 *
 * Only the files named take part: a write to any other file during the transaction is its own
 * commit, as always.
 */
class Transaction {
public:
    Transaction(std::initializer_list<IsamFile*> files);
    explicit Transaction(std::span<IsamFile* const> files);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;

    /** NoError when the transaction began; otherwise the reason (AccessDenied when another
     *  workstation held a file past the busy timeout, FileNotOpen, FileSystemError ...). */
    int status() const { return m_status; }
    bool active() const { return m_group != nullptr; }

    /** Commit (or release the savepoint). NoError, or the error that kept it from committing;
     *  in that case everything is rolled back. */
    int commit();
    /** Roll back now (the destructor does the same for a transaction not committed). */
    void rollback();

    const Error& lastError() const { return m_error; }

private:
    void begin(std::span<IsamFile* const> files);
    void end(bool commit);

    detail::Group* m_group = nullptr;
    int m_depth = 0; ///< 0 = the outermost transaction of its group, else a savepoint
    int m_status = NoError;
    Error m_error;
};

} // namespace zolvar::platform::isam
