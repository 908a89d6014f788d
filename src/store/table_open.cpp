// Opening a table for normal work, and what it takes to make the open succeed: creating the
// missing directories and file, rebuilding damaged keys, waiting out another station's lock.

#include "store/data_store.h"

#include "platform/codepage.h"
#include "platform/isam/location.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace zolvar::store {

namespace fs = std::filesystem;
using namespace platform::isam;

namespace {

long long hundredthsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count() /
           10;
}

} // namespace

int DataStore::openHost(TableBase& t, unsigned mode)
{
    return t.file().open(hostPath(t).string(), mode, ownerPassword(t));
}

void DataStore::open(TableBase& t)
{
    if (t.isOpen())
        return;
    lookupFileName(t);
    // Known by name from the first open on, whatever happens to the file later: a filter
    // compiled against the buffer stays valid.
    m_fields.add(t);

    const auto start = std::chrono::steady_clock::now();
    bool cursor = false;
    bool rebuilt = false;
    const auto restoreCursor = [&] {
        if (cursor)
            m_wait.waitCursor(false);
        cursor = false;
    };
    for (;;) {
        const int rc = openHost(t, ReadWriteShared);
        switch (rc) {
        case NoError:
        case FileAlreadyOpen:
            restoreCursor();
            return;
        case FileNotFound:
            restoreCursor();
            createAndOpen(t);
            return;
        case PathNotFound:
            restoreCursor();
            // A failure here has shown message 101; the create below then fails and stops.
            createDirectories(t.fileName());
            createAndOpen(t);
            return;
        case InvalidRecordDeclaration:
            restoreCursor();
            saveError(t.file().lastError());
            stop(1, t.fileName());
        case KeysNeedRebuilding:
            // Rebuilt once; keys still reported damaged right after a good build mean the file
            // is beyond what a rebuild mends, and retrying would loop for ever.
            if (!rebuilt) {
                rebuilt = true;
                t.file().close();
                rebuildKeys(t);
                continue;
            }
            break;
        case FileSystemError:
            // A server that cannot be reached for the moment (restarting, a network hiccup) is
            // waited for as a busy file is; a table file's disk error is not.
            if (!isServerLocation(t.fileName()))
                break;
            [[fallthrough]];
        case AccessDenied:
            if (hundredthsSince(start) < m_retryLimit) {
                if (!cursor)
                    m_wait.waitCursor(true);
                cursor = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            break;
        default:
            break;
        }
        restoreCursor();
        saveError(t.file().lastError());
        t.file().close();
        stop(30, t.fileName());
    }
}

void DataStore::createAndOpen(TableBase& t)
{
    if (t.file().create(hostPath(t).string(), ownerPassword(t)) != NoError) {
        // Another workstation may have created the same missing table a moment ago: then its
        // file is the table, and the open below checks it like any other.
        // A server table is not a file to look for: the open below tells whether it is there.
        std::error_code ec;
        if (!isServerLocation(t.fileName()) && !std::filesystem::exists(hostPath(t), ec)) {
            saveError(t.file().lastError());
            stop(4, t.fileName());
        }
    }
    const int rc = openHost(t, ReadWriteShared);
    if (rc != NoError && rc != FileAlreadyOpen) {
        saveError(t.file().lastError());
        t.file().close();
        stop(5, t.fileName());
    }
}

bool DataStore::createDirectories(std::string_view name)
{
    // A URI's slashes are no directories of ours ("postgresql:///db?host=/run/postgresql").
    if (isServerLocation(name))
        return true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\' && name[i] != '/')
            continue;
        const std::string_view dir = name.substr(0, i);
        if (dir.empty() || (dir.size() == 2 && dir[1] == ':'))
            continue;
        const auto host = m_paths.resolve(dir);
        std::error_code ec;
        if (host && fs::is_directory(*host, ec))
            continue;
        // Owner and group only, like the table files (the umask may take more away).
        ec.clear();
        if (host && ::mkdir(host->c_str(), 0770) != 0) {
            const int why = errno;
            // Another station may have made it a moment ago; a file of that name is an error.
            if (why != EEXIST || !fs::is_directory(*host, ec))
                ec = std::error_code(why, std::generic_category());
        } else if (!host)
            ec = std::make_error_code(std::errc::no_such_device);
        if (ec || !host) {
            m_saved.clear();
            m_saved.code = FileSystemError;
            m_saved.runtimeText = errorText(FileSystemError);
            m_saved.fsCode = ec.value();
            // The system's text follows the locale (Russian on a Russian desktop, UTF-8); the
            // saved error holds the stored code page like every other text of a message.
            m_saved.fsText = platform::cp1251::fromUtf8(ec.message());
            message(101, dir);
            return false;
        }
    }
    return true;
}

} // namespace zolvar::store
