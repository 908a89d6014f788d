#pragma once

#include "platform/isam/isam_error.h"
#include "platform/record_layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::platform::isam {

namespace detail {
struct Access;
class PgTable;
}

/** Open modes: access in the low nibble, sharing in the high one. */
enum OpenMode : unsigned {
    ReadWriteShared = 0x42,    ///< all normal work: others may read and write
    ReadWriteDenyWrite = 0x22, ///< re-indexing: nobody else may have the file open for writing
    ReadWriteExclusive = 0x12, ///< re-indexing: nobody else may have the file open at all
};

/** Where a walk stands; kept by callers that must come back to a record (the layer's update
 *  and delete, the list windows). Opaque outside the driver. */
struct Position {
    int key = -1;             ///< key index, -1 = file order
    std::int64_t rowId = 0;   ///< 0 = before the first record
    std::vector<char> record; ///< the record image at the position (key values)
};

/** The fields one scan() reads of the record it stands on, in the order they were asked for. */
class ScanRow {
public:
    std::int64_t integer(int i) const;
    double real(int i) const;
    /** A text field as stored: UTF-8, without the blank padding. Valid during the visit. */
    std::string_view text(int i) const;

private:
    friend class IsamFile;
    friend class detail::PgTable;
    explicit ScanRow(void* statement) : m_statement(statement) {}
    void* m_statement;
    // A row of the server engine: its result, the row, and the result column of each field.
    const void* m_result = nullptr;
    int m_row = 0;
    const std::vector<int>* m_columns = nullptr;
};

/**
 * One keyed table file over SQLite: a fixed-layout record per row, one index per key. A
 * location "URI#FOLDER/FILE" (location.h) names a table on a PostgreSQL server instead; every
 * call keeps its contract and its error codes there (docs/driver.md, "The server engine").
 *
 * The caller owns the record buffer (a struct of the catalogue) and passes it to every call;
 * reads fill it, writes take it. Keys are numbered as in the layout. Every call returns an
 * ErrorCode and leaves the details in lastError().
 *
 * A walk works like this: setBefore(key) or setAt(key, buffer) positions, then next()/previous()
 * read one record at a time in key order (equal keys in the order the records were added).
 * Records are fetched a page at a time and the SQLite statement is reset after each page, so a
 * walk never holds the file against other workstations between calls.
 *
 * After a record is read (next, previous, get, reget) it is the current record: put() updates
 * it and erase() deletes it, both only if no other connection changed or deleted it since it
 * was read (RecordChanged otherwise, and nothing is written).
 */
class IsamFile {
public:
    explicit IsamFile(const RecordLayout& layout);
    ~IsamFile();
    IsamFile(const IsamFile&) = delete;
    IsamFile& operator=(const IsamFile&) = delete;

    const RecordLayout& layout() const { return m_layout; }

    /** Open an existing file (host path). FileNotFound / PathNotFound when it is missing,
     *  InvalidRecordDeclaration when it is not a table of this layout, InvalidOwnerPassword,
     *  KeysNeedRebuilding when an index is missing or known damaged (the file is then open and
     *  build() may be called), AccessDenied when another handle holds it exclusively (or, for
     *  an exclusive open, when anyone else has it open), FileAlreadyOpen when this object is
     *  already open (it stays open; callers treat that as success). */
    int open(const std::string& path, unsigned mode, std::string_view ownerPassword);

    /** Create a new empty file with every key. Never replaces an existing file: a file that is
     *  already there is an error (FileSystemError, "file exists"); one that another process puts
     *  in place while this one is building its own wins, and create() returns NoError (the open
     *  that follows checks it). Does not open it. */
    int create(const std::string& path, std::string_view ownerPassword);

    void close();
    bool isOpen() const;
    const std::string& path() const { return m_path; }
    unsigned mode() const { return m_mode; }

    /** Driver options at run time: "QUICKSCAN=on"/"off" (larger read pages for long passes),
     *  "RECOVER=n" (release a stale lock / roll back a left-over journal), "'/ALLOWREAD=OFF'"
     *  (accepted; access is always checked by the file locks). Unknown options: 0, ignored. */
    int send(std::string_view option);

    /** Clear a record buffer of this layout: blank strings, zero numbers. */
    void clearRecord(void* rec) const;

    // ---- positioning and reading
    int setBefore(int key);                   ///< key -1 = file order (rowid)
    int setAt(int key, const void* keyValues); ///< next() returns the first record >= the key value in the buffer, previous() the last <=
    int next(void* rec);                      ///< RecordNotAvailable at the end
    int previous(void* rec);                  ///< RecordNotAvailable at the beginning
    int get(int key, void* rec);              ///< exact key value from rec; RecordNotFound if none
    int reget(void* rec);                     ///< re-read the current record (RecordNotAvailable if it is gone)
    Position position() const;                ///< current record and key
    int resetTo(const Position& p);           ///< position so that next() reads the record after p and previous() the one before

    /**
     * Read every record in file order and hand `fields` (field indexes of the layout) of each to
     * `visit`: a long pass that needs a few fields of every record (sums by client, by account)
     * without decoding whole records into buffers. Each record's checksum is verified as a walk
     * verifies it (KeysNeedRebuilding at the first damaged one, after the records before it were
     * visited). One statement runs to the end, so outside a Transaction or a snapshot the file's
     * read lock is held for the whole pass: no user interaction inside `visit`, and no write to
     * this file either. Does not move the walk position or the current record.
     */
    int scan(std::span<const int> fields, const std::function<void(const ScanRow&)>& visit);

    // ---- writing
    int add(const void* rec);   ///< the new record becomes current
    int put(const void* rec);   ///< update the current record with the change check
    int erase();                ///< delete the current record with the change check
    std::int64_t records();     ///< -1 on error
    int clearFile();            ///< delete every record (empty the file), keys kept

    /** Re-read the current record's version, so the next put() checks against what is in the
     *  file now (used after RecordChanged has been shown to the user). */
    int watch();

    // ---- keys
    /** Rebuild every key (needs an exclusive open). Holds SQLite's exclusive lock throughout;
     *  AccessDenied when another connection keeps it from that (nothing is changed). Mends in
     *  place, or for pages too damaged for that, copies the records into a fresh file and
     *  writes it back into this one (never replaces the file). Records that fail their
     *  checksum are moved into table zolvar_damaged of the file and keys are built from the
     *  others; while that table holds records, build() returns KeysNeedRebuilding with the
     *  record ids in lastError().fsText. */
    int build();
    int buildKey(int key); ///< rebuild one key (needs an exclusive open)
    /** Full check of the file: layout, keys, and SQLite's integrity_check. Empty = sound. */
    std::vector<std::string> check();
    /** EXPLAIN QUERY PLAN of every statement this handle has prepared so far, one text per
     *  statement ("SQL => plan"), for diagnostics and for the test that keeps walks on the
     *  indexes. */
    std::vector<std::string> queryPlans();

    // ---- long passes and all-or-nothing operations
    /** Start a long pass: writes go into one transaction committed every few thousand
     *  records and at flush(); a crash loses at most the open batch. */
    int stream();
    int flush();
    /** Read one snapshot: until endSnapshot(), every read of this handle sees the file as it
     *  was at this call, whatever other connections commit meanwhile (a read transaction).
     *  For passes whose figures must agree with each other: dumps, reports, debts, balances.
     *  While it lasts, writers of this file wait at their commit (rollback journal; they give
     *  up after the busy timeout), and this handle's own writes are refused (AccessDenied):
     *  keep it short, or read a backup copy of a big table instead. Inside a Transaction or a
     *  streamed pass the reads are already one transaction's; nothing more is done. */
    int beginSnapshot();
    void endSnapshot();

    /** In a streamed pass or taking part in a Transaction (see transaction.h, the one way to
     *  make several writes, in one file or several, all-or-nothing). */
    bool inTransaction() const;

    const Error& lastError() const { return m_error; }
    void clearError() { m_error.clear(); }

private:
    friend struct detail::Access;
    struct Impl;
    const RecordLayout& m_layout;
    std::unique_ptr<Impl> m_impl;
    std::unique_ptr<detail::PgTable> m_server; ///< the server engine, while a server table is open
    std::string m_path;
    unsigned m_mode = 0;
    Error m_error;
};

} // namespace zolvar::platform::isam
