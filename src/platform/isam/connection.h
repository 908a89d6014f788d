#pragma once

// What every SQLite connection of the driver is set up with, the table files' own connections
// and the connections of transactions over several files alike.

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

namespace zolvar::platform::isam {

/** How long a write waits for another workstation's transaction before it gives up. */
inline constexpr int kBusyTimeoutMs = 10000;

/** Register the key collation and the record checksum function, set the busy timeout, synchronous=FULL on the main database, and
 *  turn double-quoted string literals off (otherwise a missing column silently reads as its
 *  own name). */
void configureConnection(sqlite3* db);

/** A prepared statement owned by a cache; finalized with it. */
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

/** Statements of one connection by their SQL text. */
using StatementMap = std::map<std::string, std::unique_ptr<Statement>>;

} // namespace zolvar::platform::isam
