// Key rebuilds: of one table (with the wait window), and of the whole year's database from the
// start window or zolvar-admin, with its recovery pass for files a crashed station left locked.

#include "store/data_store.h"

#include "platform/isam/location.h"

#include "platform/codepage.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

namespace zolvar::store {

namespace fs = std::filesystem;

namespace cp = platform::cp1251;
using namespace platform::isam;
using cp::operator""_cp;

namespace {

// How rebuildKeys() reads a request. The first three kinds rebuild stored keys and need the file
// opened exclusively. The two dynamic kinds build nothing and only need the file open.
enum class BuildKind { AllKeys, OneKey, OneIndex, Dynamic, DynamicFiltered };

// Shows a one-button error for a wrongly combined request; rebuildKeys() returns false after it
// without touching the file.
void callerError(MessageSink& sink, const char* text)
{
    Message m;
    m.caption = "Ошибка в передаче параметров";
    m.text = text;
    m.buttons = {Button::Ok};
    sink.show(m);
}

// The process id of a table creation's temporary name "NAME.new<PID>", or 0 for another name.
long creationPid(const std::string& name)
{
    // Example: "ASSORT.new4711" has ".new" at dot, digits "4711", so pid 4711. The result is 0 if
    // nothing follows ".new", if a non-digit does, or if more than 9 characters follow. The
    // 9-digit limit keeps pid below 10^9, so it cannot overflow. A name ending ".new0" also yields
    // 0 and counts as no creation.
    const auto dot = name.rfind(".new");
    if (dot == std::string::npos || dot + 4 >= name.size() || name.size() - dot > 4 + 9)
        return 0;
    long pid = 0;
    for (std::size_t i = dot + 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// Signal 0 only checks that the pid exists and sends nothing. Any errno other than EPERM counts as
// gone.
bool processRuns(long pid)
{
    // EPERM: it runs under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

// Each local table directory is scanned once, since the set drops repeats. Creation temporaries
// are recorded with whether their process still runs, and names longer than ".rebuild" that end
// with it are recorded as rebuild leftovers. A directory that cannot be read is skipped through
// the error_code. The result is sorted by path.
std::vector<DataStore::Leftover> DataStore::leftovers() const
{
    std::set<fs::path> dirs;
    // A server table leaves nothing behind in a directory of ours.
    for (const TableBase* t : m_order)
        if (!platform::isam::isServerLocation(t->fileName()))
            dirs.insert(hostPath(*t).parent_path());
    std::vector<Leftover> out;
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            Leftover l;
            l.path = it->path();
            if (const long pid = creationPid(name)) {
                l.kind = Leftover::Kind::Creation;
                l.pid = pid;
                l.ownerGone = !processRuns(pid);
            } else if (name.size() > 8 && name.ends_with(".rebuild")) {
                l.kind = Leftover::Kind::Rebuild;
            } else {
                continue;
            }
            out.push_back(std::move(l));
        }
    }
    std::sort(out.begin(), out.end(), [](const Leftover& a, const Leftover& b) { return a.path < b.path; });
    return out;
}

// Validates the request, opens the file as the kind needs, and builds under the wait window. A
// failure reports message 3 naming the key. A stored kind then closes the file, and if the table
// was open before, reopens it in its former mode. Returns false only for a malformed request.
bool DataStore::rebuildKeys(TableBase& t, const RebuildRequest& r)
{
    if (!r.key.empty() && !r.index.empty()) {
        callerError(m_messages, "Нельзя передавать одновременно метки ключей и индексов при вызове процедуры "
                                "перестройки ключей");
        return false;
    }
    if (!r.key.empty() && (!r.components.empty() || !r.filter.empty())) {
        callerError(m_messages, "Нельзя передавать метку ключа и строку компонентов или фильтр при вызове "
                                "процедуры перестройки ключей");
        return false;
    }
    if (!r.filter.empty() && r.components.empty()) {
        callerError(m_messages, "При передаче фильтра необходимо передавать строку компонентов при вызове "
                                "процедуры перестройки ключей");
        return false;
    }
    BuildKind kind = BuildKind::AllKeys;
    if (!r.key.empty())
        kind = BuildKind::OneKey;
    else if (!r.index.empty())
        kind = BuildKind::OneIndex;
    else if (!r.filter.empty())
        kind = BuildKind::DynamicFiltered;
    else if (!r.components.empty())
        kind = BuildKind::Dynamic;
    const bool stored = kind == BuildKind::AllKeys || kind == BuildKind::OneKey || kind == BuildKind::OneIndex;

    IsamFile& f = t.file();
    const bool wasOpen = f.isOpen();
    const unsigned oldMode = f.mode();
    int rc = NoError;
    if (stored) {
        // Whatever mode the file had is dropped, so the stored build runs on an exclusive handle
        // of its own.
        f.close();
        rc = openHost(t, ReadWriteExclusive);
        if (rc == KeysNeedRebuilding) // exactly what we are here to mend
            rc = NoError;
    } else if (!wasOpen) {
        rc = openHost(t, ReadWriteShared);
        if (rc == FileAlreadyOpen)
            rc = NoError;
    }
    // The label that failure messages name: the requested key or index, or the file name for a
    // build of all keys or a dynamic one.
    const std::string& keyName = kind == BuildKind::OneKey ? r.key : kind == BuildKind::OneIndex ? r.index : t.fileName();

    if (rc == NoError) {
        std::string name = t.fileName().substr(0, 100);
        // Example: a 10-character name gets width 100, and a 40-character one gets 200. The
        // 100-character cut above caps the width at 500.
        const int width = name.size() < 25 ? 100 : 5 * static_cast<int>(name.size());
        m_wait.begin("Ждите...", "Идет переиндексация файла", cp::toUtf8(name), width);
        m_wait.waitCursor(true);
        if (kind == BuildKind::AllKeys) {
            rc = f.build();
        } else if (stored) {
            // An unknown label becomes RecordNotFound with the file's error cleared. The report
            // below then saves the bare code rather than a stale driver error.
            const int key = t.layout().keyIndex(keyName);
            if (key < 0) {
                rc = RecordNotFound;
                f.clearError();
            } else {
                rc = f.buildKey(key);
            }
        }
        // A dynamic index is an order the driver's queries produce on the fly: there is nothing
        // stored to build, only the file to have open.
        m_wait.waitCursor(false);
        m_wait.end();
    }
    if (rc != NoError) {
        // Records repeating a unique key's value: the message names that key, so the
        // administrator knows which records to look at.
        const std::string failedKey = rc == DuplicateKey && !f.lastError().keyName.empty()
                                          ? f.lastError().keyName + " (" + t.fileName() + ")"
                                          : keyName;
        if (f.lastError().code)
            saveError(f.lastError());
        else
            saveError(rc);
        f.close();
        stop(3, failedKey);
    }
    // A stored kind never leaves its exclusive handle open. If reopening in the old mode fails,
    // message 30 is stopped with.
    if (stored) {
        f.close();
        if (wasOpen && openHost(t, oldMode) != NoError) {
            saveError(f.lastError());
            f.close();
            stop(30, t.fileName());
        }
    }
    return true;
}

bool DataStore::reindexDatabase(bool ask, std::vector<fs::path>* removed)
{
    // The confirmation defaults to No, and any answer but Yes leaves every table untouched.
    if (ask) {
        Message q;
        q.caption = "Предупреждение";
        q.text = "|Вы уверены, что хотите|индексировать базу данных?||Нельзя индексировать базу данных,|если к ней "
                 "открыт доступ из другой|программы \"Тавкер\" v2.0, например при|работе в сети.||Необходимость в "
                 "индексации базы|возникает только в случае выключения|питания при работе программы и т.п.";
        q.buttons = {Button::Yes, Button::No};
        q.defaultButton = Button::No;
        q.icon = Icon::Exclamation;
        if (m_messages.show(q) != Button::Yes)
            return false;
    }

    // Label and file name of each table the re-index covers, in the order they are opened and
    // rebuilt.
    static const std::pair<const char*, const char*> kFiles[] = {
        {"ASSORT", "\\assort.dat"},     {"GOOD", "\\good.dat"},         {"VALUTA", "\\VALUTA.dat"},
        {"NDS", "\\NDS.dat"},           {"LSTTYPES", "\\LISTTYPE.dat"}, {"VINAP", "\\VINAP.dat"},
        {"IINCRASE", "\\IINCRASE.dat"}, {"INCRASE", "\\INCRASE.dat"},   {"DDECRASE", "\\DDECRASE.dat"},
        {"DECRASE", "\\DECRASE.dat"},   {"KASSA", "\\KASSA.dat"},       {"NKASSA", "\\NKASSA.dat"},
        {"PKASSA", "\\PKASSA.dat"},     {"PRIVAT", "\\PRIVAT.dat"},     {"TYPEID", "\\TYPEID.dat"},
        {"DESCRIPTOR", "\\DESCRIPT.dat"},
    };
    // The tables a station writes during ordinary work: a crash there may leave a lock behind.
    static const std::string_view kRecoverable[] = {"ASSORT", "VINAP", "IINCRASE", "INCRASE",
                                                    "DDECRASE", "DECRASE", "KASSA", "PRIVAT"};

    // Each table is closed and given its name for this year first, so the opens below use these
    // names.
    std::vector<TableBase*> list;
    for (const auto& [label, file] : kFiles) {
        TableBase* t = table(label);
        t->file().close();
        t->setFileName(yearFileName(file));
        list.push_back(t);
    }

    for (TableBase* t : list) {
        IsamFile& f = t->file();
        // A deny-write probe: AccessDenied means another handle holds the file. For tables written
        // in ordinary work, the driver is sent a recover command, and the keys are rebuilt if an
        // exclusive open then succeeds or reports damaged keys.
        int rc = openHost(*t, ReadWriteDenyWrite);
        f.close();
        if (rc == AccessDenied &&
            std::find(std::begin(kRecoverable), std::end(kRecoverable), t->label()) != std::end(kRecoverable)) {
            f.send("RECOVER=120");
            if (openHost(*t, ReadWriteExclusive) == NoError || f.lastError().code == KeysNeedRebuilding)
                f.build();
            f.close();
        }
        // The exclusive open that is kept. Missing directories are created, and the result is then
        // treated as a missing file, which is created and opened. A bad record declaration stops
        // with message 1, and any other error except damaged keys stops with message 30. Damaged
        // keys pass because the rebuild below mends them.
        rc = openHost(*t, ReadWriteExclusive);
        if (rc == PathNotFound && createDirectories(t->fileName()))
            rc = FileNotFound;
        if (rc == FileNotFound) {
            if (f.create(hostPath(*t).string(), ownerPassword(*t)) != NoError) {
                saveError(f.lastError());
                stop(4, t->fileName());
            }
            rc = openHost(*t, ReadWriteExclusive);
        }
        if (rc == InvalidRecordDeclaration) {
            saveError(f.lastError());
            f.close();
            stop(1, t->fileName());
        }
        if (rc != NoError && rc != KeysNeedRebuilding) {
            saveError(f.lastError());
            f.close();
            stop(30, t->fileName());
        }
    }
    // Every table is ours alone now: no rebuild of them can be running elsewhere, and a
    // creation whose process has ended will never be finished. Journals stay: the next open
    // of their table rolls them back.
    std::set<fs::path> held;
    for (TableBase* t : list)
        if (!platform::isam::isServerLocation(t->fileName()))
            held.insert(fs::path(hostPath(*t).string() + ".rebuild"));
    for (const Leftover& l : leftovers()) {
        // A creation leftover is stale once its process is gone. A rebuild leftover is stale only
        // when it belongs to one of the tables held here.
        const bool stale = l.kind == Leftover::Kind::Creation ? l.ownerGone : held.count(l.path) > 0;
        std::error_code ec;
        // A failed removal is ignored, and only deleted paths are reported. removed may be null.
        if (stale && fs::remove(l.path, ec) && removed)
            removed->push_back(l.path);
    }
    // Each table is still open exclusively, so after a stored build rebuildKeys() reopens it in
    // that mode; the loop after closes them all.
    for (TableBase* t : list)
        rebuildKeys(*t);
    for (TableBase* t : list)
        t->file().close();
    return true;
}

void DataStore::closeAll()
{
    // A fixed order of labels to close, including tables the re-index list does not name.
    static const char* const kOrder[] = {"ASSORT",  "SKLAD",  "KASSA",   "NKASSA", "PKASSA",   "DDECRASE",
                                         "DECRASE", "IINCRASE", "INCRASE", "TYPEID", "LSTTYPES", "GOODGRP",
                                         "PRIVAT",  "VINAP",  "VALUTA",  "NDS",    "DESCRIPTOR", "GOOD"};
    for (const char* label : kOrder)
        table(label)->file().close();
}

} // namespace zolvar::store
