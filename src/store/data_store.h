#pragma once

// The data store: one table object per keyed table of the catalogue, the settings that name
// their files (working directory, data path, working year, data password, template set), and
// the file access layer over them: file names, open with recovery, update with the change
// check, delete (documents with their lines), key rebuilds, the whole-database re-index, close
// all, and the standard messages with the saved error.
//
// There is one DataStore per run, made by the program's start (or by zolvar-admin, or by a
// test) and passed to whoever needs it: no global reaches it.

#include "platform/hostpath.h"
#include "platform/isam/isam_error.h"
#include "platform/profile.h"
#include "store/catalogue.h"
#include "store/messages.h"
#include "store/table.h"
#include "store/table_fields.h"
#include "store/wait_notice.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::store {

/** The fixed owner password of FIRMA, the same for every installation. */
inline constexpr std::string_view kFirmaPassword = "Zv4Kq8Rm2Tx6Wp";

/** What a key rebuild builds: everything empty = all keys of the file. A key or index is named
 *  by its full ("VIN:KEY_GOOD") or short name; components + filter describe a dynamic index. */
struct RebuildRequest {
    std::string key;
    std::string index;
    std::string components;
    std::string filter;
};

class DataStore {
public:
    /** A store over a working directory (host path). The settings file is ZOLVAR.INI there
     *  (found whatever its letter case). Nothing is read or opened yet: call loadSettings(). */
    DataStore(std::filesystem::path workDir, MessageSink& messages, WaitNotice& wait);
    ~DataStore();
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // ---- settings of the run ----------------------------------------------------------

    /** Read what the start-up reads: "Path"/"DATAPATH", "OtherData"/"DATAPASSWRD",
     *  "Other"/"OTHERTEMPL" (template set) and the drive map of section "Drives". */
    void loadSettings();

    platform::Profile& profile() { return *m_profile; }
    const platform::HostPaths& paths() const { return m_paths; }
    const std::filesystem::path& workDir() const { return m_paths.workDir(); }
    MessageSink& messages() { return m_messages; }
    WaitNotice& waitNotice() { return m_wait; }

    /** Data path exactly as typed (Windows-1251, "\" at the end when not empty), or the
     *  connection URI of a PostgreSQL database ("postgresql://host/dbname") in server mode. */
    const std::string& dataPath() const { return m_dataPath; }
    void setDataPath(std::string dataPath);
    int year() const { return m_year; }
    void setYear(int year);
    const std::string& dataPassword() const { return m_dataPassword; }
    void setDataPassword(std::string password) { m_dataPassword = std::move(password); }
    /** "TEMPLATE" or "TEMPLAT1": the directory of the template list TEMPLST. */
    const std::string& templateSet() const { return m_templateSet; }
    void setTemplateSet(std::string set);
    /** Command-line parameters by name (Windows-1251); %name% in a file name falls back to them. */
    void setParameters(std::map<std::string, std::string> parameters);
    /** How long an open that meets "access denied" is retried, in hundredths of a second
     *  (10 seconds unless a test shortens it). */
    void setAccessRetryLimit(int hundredths) { m_retryLimit = hundredths; }

    /** True when the data path is a PostgreSQL connection URI: the year's tables are then
     *  tables of that database (one schema per year), everything else stays local. */
    bool serverMode() const;

    /** Data path + "DATA" + the year in four digits, e.g. "DATA2008" or "D:\ZV\DATA2008";
     *  in server mode "URI#DATA2008" (the year's schema). */
    std::string dataDirectory() const;

    /** The name of a file of the year's folder: "DATA2008\VINAP.DAT" for file "\VINAP.DAT"
     *  (or "VINAP.DAT"); in server mode the table location "URI#DATA2008/VINAP.DAT". */
    std::string yearFileName(std::string_view file) const;

    // ---- tables -----------------------------------------------------------------------

    /** The table object of a label (case-insensitive); null for an unknown label or an ASCII
     *  table (those are opened on whatever text file their operation names). */
    TableBase* table(std::string_view label);
    template <class Record>
    Table<Record>& table()
    {
        return static_cast<Table<Record>&>(*table(Record::layout().label));
    }
    /** The fields of every table opened so far, by full name, for filter expressions. */
    const TableFields& fields() const { return m_fields; }

    /** Every table object, in catalogue order. */
    const std::vector<TableBase*>& tables() const { return m_order; }

    /** The owner password a table is opened with: the built-in one for FIRMA, the data
     *  password for every other table. */
    std::string_view ownerPassword(const TableBase& t) const;
    /** The host path of a table's current file name; a server location is returned as it is
     *  (it is what the driver opens). */
    std::filesystem::path hostPath(const TableBase& t) const;

    // ---- the file access layer ----------------------------------------------------------

    /** Write section "FileNames" for the current data path and year: 22 keys in their fixed
     *  order. False when the settings file could not be written. */
    bool writeFileNames();

    /** Expand a "FileNames" value: "@" is the current name upper-cased, %name% comes from
     *  section "Environment" or else the command-line parameter, everything else upper-cased. */
    std::string expandFileName(std::string_view value, std::string_view currentName) const;

    /** Set a table's file name from "FileNames" (with its current name as default) and return it. */
    const std::string& lookupFileName(TableBase& t);

    /** Open a table for normal work (shared), with recovery: missing directories and files are
     *  created silently, damaged keys rebuilt with the wait window, "access denied" retried.
     *  A failure that leaves the program without its data shows a stopping message and throws
     *  StopProgram. Opening an open table does nothing. */
    void open(TableBase& t);
    template <class Record>
    Table<Record>& open()
    {
        auto& t = table<Record>();
        open(t);
        return t;
    }

    /** Write the buffer over the current record with the change check. 0 written; 1 failed
     *  (message 15 shown); 2 another station changed the record since it was read (message 38
     *  with longForm, else 15): the buffer now holds the record as it is in the file, and the
     *  next update is checked against that. */
    int update(TableBase& t, bool longForm = false);

    /** What update() does after a failed write (`error` from the file): message 15, or for a
     *  record changed at another station message 38 (longForm) or 15, the buffer re-read and
     *  the change watch re-armed. Returns 1 or 2 as update() does. For writers that put the
     *  record themselves (inside a Transaction, which they roll back before calling this). */
    int updateFailed(TableBase& t, const platform::isam::Error& error, bool longForm = false);

    /** Delete the current record (a sales or receipt document together with its lines, in one
     *  transaction: all of it or nothing).
     *  0 deleted; 1 failed, message shown. */
    int remove(TableBase& t);

    /** Rebuild keys of a table with the wait window. Wrong argument combinations show a
     *  message and build nothing (false). A failed build shows message 3 and throws StopProgram. */
    bool rebuildKeys(TableBase& t, const RebuildRequest& request = {});

    /** Re-index the sixteen tables of the working year. With ask, the warning question comes
     *  first and anything but Yes returns false without touching a file. Needs exclusive access.
     *  While it holds the tables it also removes the leftovers that are safe to remove: table
     *  creations of processes that have ended and unfinished rebuilds of the tables it holds;
     *  their paths go to removed when given. SQLite's journals are never touched. */
    bool reindexDatabase(bool ask = true, std::vector<std::filesystem::path>* removed = nullptr);

    /** A file an interrupted process left in a directory of the table files. */
    struct Leftover {
        enum class Kind {
            Creation, ///< "NAME.new<PID>": a table being created when its process died
            Rebuild,  ///< "NAME.rebuild": a key rebuild by copy that did not finish
        };
        std::filesystem::path path;
        Kind kind = Kind::Creation;
        long pid = 0;           ///< the creating process of a Creation
        bool ownerGone = false; ///< a Creation whose process no longer runs
    };
    /** The leftovers in the directories of every table's current file, sorted by path. */
    std::vector<Leftover> leftovers() const;

    /** Close the tables the program may hold open, in the fixed order; harmless when closed. */
    void closeAll();

    /** Create every missing directory of a Windows-style file name. False (message 101 shown)
     *  when one cannot be created. A server location has no directories: true, nothing made
     *  (creating its table makes the year's schema). */
    bool createDirectories(std::string_view windowsFileName);

    // ---- messages and the saved error -----------------------------------------------------

    /** Remember what a failed call left (code, texts) for the next message. Rolls nothing
     *  back: the failed operation's own Transaction does that when it ends uncommitted. */
    void saveError(const platform::isam::Error& error);
    void saveError(int code);
    const SavedError& savedError() const { return m_saved; }

    /** Save `error` (a driver error that left no code counts as a file system error) and show
     *  message `code` about `label`: what every failed step of a multi-record operation does
     *  once its transaction is rolled back or about to be. */
    void showError(int code, std::string_view label, const platform::isam::Error& error);

    /** Show a standard message with the saved error, then clear the saved error. A stopping
     *  message throws StopProgram once the sink returns. Arguments are Windows-1251. */
    Button message(int code, std::string_view arg1 = {}, std::string_view arg2 = {});

private:
    [[noreturn]] void stop(int code, std::string_view arg);
    void resetFileNames();
    std::string defaultFileName(const TableBase& t) const;
    void createAndOpen(TableBase& t);
    int openHost(TableBase& t, unsigned mode);
    template <class Header, class Lines>
    int removeDocument(Table<Header>& header, Table<Lines>& lines);

    platform::HostPaths m_paths;
    std::unique_ptr<platform::Profile> m_profile;
    MessageSink& m_messages;
    WaitNotice& m_wait;

    std::string m_dataPath;
    int m_year = 2000;
    std::string m_dataPassword;
    std::string m_templateSet = "TEMPLATE";
    std::map<std::string, std::string> m_parameters; // names upper-cased
    int m_retryLimit = 1000;

    std::map<std::string, std::unique_ptr<TableBase>, std::less<>> m_tables; // by label
    std::vector<TableBase*> m_order;
    SavedError m_saved;
    TableFields m_fields;
};

} // namespace zolvar::store
