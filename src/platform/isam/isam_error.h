#pragma once

#include <string>

namespace zolvar::platform::isam {

/** Error codes of the keyed-table driver. The numbers are kept stable: the standard messages
 *  show them to the user and the file access layer branches on them. */
enum ErrorCode : int {
    NoError = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    AccessDenied = 5,
    RecordNotAvailable = 33, ///< no record there: end or beginning of the file, or no current record
    RecordNotFound = 35,     ///< an exact-key get found nothing
    FileNotOpen = 37,
    DuplicateKey = 40,
    KeysNeedRebuilding = 46,
    InvalidRecordDeclaration = 47, ///< the file on disk is not a table of this layout
    FileAlreadyOpen = 52,
    InvalidOwnerPassword = 56,
    RecordChanged = 89, ///< changed or deleted by another station since it was read
    FileSystemError = 90,
};

/** English text of a driver error code, e.g. "Record Changed By Another Station". */
const char* errorText(int code);

/** What the last failing call left behind. fsCode/fsText carry the operating system's (or
 *  SQLite's) own error when code is FileSystemError. keyName names the key of a DuplicateKey. */
struct Error {
    int code = NoError;
    std::string fsText;
    int fsCode = 0;
    std::string keyName;

    void clear() { *this = Error{}; }
};

} // namespace zolvar::platform::isam
