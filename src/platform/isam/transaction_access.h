#pragma once

// Inside the driver only: how a Transaction moves the files it names onto its connection and
// back. IsamFile's internals stay in isam_file.cpp; these are the few doors into them.

#include "platform/isam/connection.h"
#include "platform/isam/isam_error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zolvar::platform::isam {

class IsamFile;
namespace pg {
class Connection;
}

namespace detail {

struct Group;

/** Where a file's walk and current record stand; put back when a transaction rolls back. */
struct CursorState {
    std::int64_t curId = 0;
    std::int64_t curVer = 0;
    std::vector<char> curImage;
    int key = -1;
    int pos = 0;
    std::vector<char> posImage;
    std::int64_t posId = 0;
};

struct Access {
    static sqlite3* ownConnection(IsamFile& f);
    static Group* group(const IsamFile& f);
    /** The server session a server table's statements go through; null for a table file. */
    static std::shared_ptr<pg::Connection> serverConnection(const IsamFile& f);
    /** The server table's qualified name, for LOCK TABLE. */
    static std::string serverTable(const IsamFile& f);
    /** Route the file's statements through `db` (the table named `schema`.label) for group g;
     *  a null group routes them back to the file's own connection. */
    static void bind(IsamFile& f, Group* g, sqlite3* db, StatementMap* statements, const std::string& schema);
    static CursorState cursor(const IsamFile& f);
    static void restore(IsamFile& f, const CursorState& c);
    /** Commit an open streamed pass; true when one was open. */
    static bool endStream(IsamFile& f);
    static void resumeStream(IsamFile& f);
    /** Called by IsamFile::close(): leave the group the file is in (defined with Transaction). */
    static void leaveOnClose(IsamFile& f);
    /** Called when a write of the file failed inside its group (defined with Transaction). */
    static void writeFailed(IsamFile& f, const Error& e);
};

} // namespace detail
} // namespace zolvar::platform::isam
