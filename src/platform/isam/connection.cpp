/*
 * Applies the setup every driver connection shares, ignoring each step's return code, so a step
 * that fails leaves the others still applied.
 */
#include "platform/isam/connection.h"

#include "platform/isam/collation.h"
#include "platform/isam/record_sum.h"

namespace zolvar::platform::isam {

void configureConnection(sqlite3* db)
{
    registerCollations(db);
    registerSumFunction(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
}

} // namespace zolvar::platform::isam
