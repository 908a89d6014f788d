#pragma once

// The command framework of zolvar-admin, the administrator's command-line tool. It lives with
// the store so that every subsystem above can register its own commands; the tool's runner
// (src/admin/) stands at the top and asks each subsystem for them.

#include "runtime/report.h"
#include "store/data_store.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolvar::store::admin {

/** Exit codes of the tool. */
enum ExitCode : int {
    Done = 0,
    BadInput = 1, ///< bad input or damaged data
    Usage = 2,
    Stopped = 3, ///< a stopping standard message ended the run
};

/** What a command runs with: the options, its own arguments, the streams, and the data store
 *  of the working directory, set up the way a login leaves it. */
class AdminRegistry;

class AdminContext {
public:
    AdminContext(std::filesystem::path workDir, int year, std::map<std::string, std::string> parameters,
                 std::istream& in, std::ostream& out, std::ostream& err);
    ~AdminContext();

    const std::filesystem::path& workDir() const { return m_workDir; }
    int year() const { return m_year; }
    std::vector<std::string> args; ///< the command's arguments (after the command name)
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    /** The commands of the run (for commands that hand work to what other subsystems added). */
    const AdminRegistry* registry = nullptr;

    /** The data store of the working directory, made on first use like a login does: settings
     *  read (data path, data password, drives), the working year set, "FileNames" written. */
    DataStore& store();
    /** A data store over another directory without the login steps (for init). */
    std::unique_ptr<DataStore> storeAt(const std::filesystem::path& dir);

    MessageSink& messages() { return m_messages; }
    WaitNotice& wait() { return m_wait; }

private:
    std::filesystem::path m_workDir;
    int m_year;
    std::map<std::string, std::string> m_parameters;
    ConsoleMessageSink m_messages;
    ConsoleWaitNotice m_wait;
    std::unique_ptr<DataStore> m_store;
};

struct AdminCommand {
    const char* name;
    const char* usage;   ///< e.g. "dump LABEL [KEY]"
    const char* summary; ///< one line for the help text
    int minArgs;
    int maxArgs;
    int (*run)(AdminContext& ctx);
};

/** A further check that "check --OPTION" runs, added by the subsystem that knows what to
 *  compare (e.g. "--stock": the stock against the documents). */
struct AdminCheck {
    const char* option; ///< "--stock"
    const char* summary;
    int (*run)(AdminContext& ctx);
};

/** A file format a printing command can write its report in instead of text ("print ...
 *  --pdf FILE"), added by the subsystem that lays reports out on pages. */
struct AdminReportOutput {
    const char* option; ///< "--pdf"
    const char* summary;
    /** Writes the report into file; an exit code, the reason on ctx.err. */
    int (*write)(AdminContext& ctx, const runtime::Report& report, const std::string& title, const std::string& file);
};

/** The commands the tool knows, in the order of the help text (the order they were added). */
class AdminRegistry {
public:
    /** Adds a command; the command object must outlive the registry (a static constant). */
    void add(const AdminCommand& command) { m_commands.push_back(&command); }
    const std::vector<const AdminCommand*>& commands() const { return m_commands; }
    /** The command of that name, or null. */
    const AdminCommand* find(const std::string& name) const;

    /** Adds a check option of the "check" command. */
    void addCheck(const AdminCheck& check) { m_checks.push_back(&check); }
    const std::vector<const AdminCheck*>& checks() const { return m_checks; }
    const AdminCheck* findCheck(const std::string& option) const;

    /** Adds a report file format of the printing commands. */
    void addReportOutput(const AdminReportOutput& output) { m_outputs.push_back(&output); }
    const std::vector<const AdminReportOutput*>& reportOutputs() const { return m_outputs; }
    const AdminReportOutput* findReportOutput(const std::string& option) const;

private:
    std::vector<const AdminCommand*> m_commands;
    std::vector<const AdminCheck*> m_checks;
    std::vector<const AdminReportOutput*> m_outputs;
};

/** A date given on the command line, DD.MM.YYYY, as a day number; nullopt when it is no date. */
std::optional<std::int32_t> parseDateArgument(const std::string& text);

/** The tool's working date: today in the working year; in another year the same day and month
 *  of that year (the 28th for the 29th of February of a year that has none). */
std::int32_t workingDateOf(int year);

/** The store's own commands: layout, dump, load, reindex, check. */
void registerStoreCommands(AdminRegistry& registry);

/** The whole tool over the given commands: parse the options, run the command, map a stop to
 *  exit code 3. */
int runAdmin(const AdminRegistry& registry, const std::vector<std::string>& argv, std::istream& in,
             std::ostream& out, std::ostream& err);

} // namespace zolvar::store::admin
