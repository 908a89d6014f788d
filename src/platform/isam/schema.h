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

/** Statements that drop every index of the table and create the declared ones anew. */
std::string rebuildIndexesSql(sqlite3* db, const RecordLayout& layout);

/** Copy the records into a fresh file with fresh indexes and rename it over `path`.
 *  The caller holds the file exclusively and reopens it afterwards. */
int rebuildByCopy(sqlite3* db, const RecordLayout& layout, const std::string& path, Error& err);

} // namespace zolvar::platform::isam::schema
