#pragma once

// How a record layout becomes an SQLite file: one table named after the label, one column per
// field (same name), one index per key with the key-order collation on its text columns, and a
// small meta table with the layout signature and the owner password.

#include "platform/isam/isam_error.h"
#include "platform/record_layout.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace zolvar::platform::isam::schema {

std::string quoteLiteral(std::string_view s);
std::string quoteIdent(std::string_view s);

/** A text that changes whenever fields, types, widths or keys change. */
std::string signature(const RecordLayout& layout);

/** CREATE statements for the meta table, the record table and every index. */
std::string createSql(const RecordLayout& layout);

std::string indexName(const RecordLayout& layout, const KeyDesc& key);
std::string createIndexSql(const RecordLayout& layout, const KeyDesc& key);

/** The condition of an optional key's partial index: some component is not blank or zero. */
std::string optionalWhere(const RecordLayout& layout, const KeyDesc& key);

/** What is wrong with the file's indexes compared with the layout; empty when all is well. */
std::vector<std::string> indexProblems(sqlite3* db, const RecordLayout& layout);

/** Statements that drop every index of the table (declared or not). */
std::string dropIndexesSql(sqlite3* db, const RecordLayout& layout);
/** Statements that create every declared index. */
std::string createIndexesSql(const RecordLayout& layout);

/** Copy the records into a fresh file with fresh indexes (`path`.rebuild), then write it back
 *  into the open file through SQLite's online backup, so that every other connection to the
 *  file stays valid (a rename would leave them writing into the unlinked old file). The caller
 *  holds SQLite's exclusive lock on `db`. */
int rebuildByCopy(sqlite3* db, const RecordLayout& layout, const std::string& path, Error& err);

/** A file in WAL mode is switched back to a rollback journal; FileSystemError when another
 *  connection keeps that from happening. */
int ensureRollbackJournal(sqlite3* db, Error& err);

/** The real columns against the layout (`_id`, `_ver`, the fields, `_sum`), and no trigger or
 *  view in the file: InvalidRecordDeclaration otherwise. `hasSum` says whether the checksum
 *  column is there yet (files written before it have none). */
int layoutProblems(sqlite3* db, const RecordLayout& layout, bool& hasSum, Error& err);

/** Add the `_sum` column and fill it for every record, in one exclusive transaction. */
int addChecksums(sqlite3* db, const RecordLayout& layout, Error& err);

} // namespace zolvar::platform::isam::schema
