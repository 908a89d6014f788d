/*
 * Parses the zolvar-admin command line, looks the command up in a registry and runs it with an
 * AdminContext whose data store is built on first use. Tool options are taken wherever they stand.
 * The first plain word names the command, and later double-dash words go to that command. The
 * argument count is checked before any context exists. Registry lookups scan in registration order
 * and return the first match or null, and a StopProgram thrown by a command becomes exit code 3.
 */
#include "store/admin/admin.h"

#include "runtime/date.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>

namespace zolvar::store::admin {

namespace fs = std::filesystem;

AdminContext::AdminContext(fs::path workDir, int year, std::map<std::string, std::string> parameters,
                           std::istream& in, std::ostream& out, std::ostream& err)
    : in(in), out(out), err(err), m_workDir(std::move(workDir)), m_year(year), m_parameters(std::move(parameters))
    , m_messages(err), m_wait(err)
{
}

AdminContext::~AdminContext() = default;

// Every call makes a fresh store over dir with the context's sink, wait notice and --param values;
// unlike store() it reads no settings and sets no year.
std::unique_ptr<DataStore> AdminContext::storeAt(const fs::path& dir)
{
    auto s = std::make_unique<DataStore>(dir, m_messages, m_wait);
    s->setParameters(m_parameters);
    return s;
}

DataStore& AdminContext::store()
{
    // Built on the first call and kept, so later calls share one store and the settings are read
    // and FileNames written once per run.
    if (!m_store) {
        m_store = storeAt(m_workDir);
        m_store->loadSettings();
        m_store->setYear(m_year);
        if (!m_store->writeFileNames())
            err << "zolvar-admin: cannot write the settings file in " << m_workDir.string() << "\n";
    }
    return *m_store;
}

const AdminCommand* AdminRegistry::find(const std::string& name) const
{
    // The first equal name wins, so a command added later under a name already used is never
    // found.
    for (const AdminCommand* c : m_commands)
        if (name == c->name)
            return c;
    return nullptr;
}

std::optional<std::int32_t> parseDateArgument(const std::string& s)
{
    int d = 0, m = 0, y = 0;
    // Exactly ten characters with dots at indexes 2 and 5, three numbers read, month 1 to 12 and
    // day 1 to daysInMonth; e.g. "1.02.2024" has nine characters and is refused.
    if (s.size() != 10 || s[2] != '.' || s[5] != '.' || std::sscanf(s.c_str(), "%2d.%2d.%4d", &d, &m, &y) != 3 ||
        m < 1 || m > 12 || d < 1 || d > runtime::daysInMonth(y, m))
        return std::nullopt;
    return runtime::makeDate(y, m, d);
}

std::int32_t workingDateOf(int year)
{
    const std::int32_t today = runtime::today();
    if (runtime::yearOf(today) == year)
        return today;
    const int month = runtime::monthOf(today);
    // std::min keeps the day within that month of the target year, so makeDate never gets a day
    // the month lacks.
    return runtime::makeDate(year, month, std::min(runtime::dayOf(today), runtime::daysInMonth(year, month)));
}

const AdminCheck* AdminRegistry::findCheck(const std::string& option) const
{
    for (const AdminCheck* c : m_checks)
        if (option == c->option)
            return c;
    return nullptr;
}

const AdminReportOutput* AdminRegistry::findReportOutput(const std::string& option) const
{
    for (const AdminReportOutput* o : m_outputs)
        if (option == o->option)
            return o;
    return nullptr;
}

namespace {

int thisYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

void usage(const AdminRegistry& registry, std::ostream& err)
{
    err << "usage: zolvar-admin [--workdir DIR] [--year YYYY] [--param NAME=VALUE]... COMMAND [ARGS]\n"
           "commands:\n";
    for (const AdminCommand* c : registry.commands()) {
        err << "  " << c->usage << "\n      " << c->summary << "\n";
        if (std::string_view(c->name) == "check")
            for (const AdminCheck* k : registry.checks())
                err << "  check " << k->option << "\n      " << k->summary << "\n";
        if (std::string_view(c->name) == "print")
            for (const AdminReportOutput* o : registry.reportOutputs())
                err << "  print ... " << o->option << " FILE\n      " << o->summary << "\n";
    }
    err << "exit codes: 0 done, 1 bad input or damaged data, 2 usage, 3 a stopping message\n";
}

} // namespace

int runAdmin(const AdminRegistry& registry, const std::vector<std::string>& argv, std::istream& in,
             std::ostream& out, std::ostream& err)
{
    fs::path workDir = fs::current_path();
    int year = thisYear();
    std::map<std::string, std::string> parameters;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // A tool option with no word after it, e.g. a trailing --year, falls through: it goes to
        // the command when the command word came first, else it is an unknown option.
        const bool hasValue = i + 1 < argv.size();
        if (a == "--workdir" && hasValue) {
            workDir = argv[++i];
        } else if (a == "--year" && hasValue) {
            const std::string& y = argv[++i];
            // Only four ASCII digits pass, so std::stoi cannot throw; "0999" gives year 999.
            if (y.size() != 4 || y.find_first_not_of("0123456789") != std::string::npos) {
                err << "zolvar-admin: --year wants four digits, not \"" << y << "\"\n";
                return Usage;
            }
            year = std::stoi(y);
        } else if (a == "--param" && hasValue) {
            const std::string& p = argv[++i];
            const auto eq = p.find('=');
            // eq == 0 refuses an empty name; an empty value is kept, and a repeated name keeps its
            // last value.
            if (eq == std::string::npos || eq == 0) {
                err << "zolvar-admin: --param wants NAME=VALUE\n";
                return Usage;
            }
            parameters[p.substr(0, eq)] = p.substr(eq + 1);
        } else if (a == "--help" || a == "-h") {
            // Help that is asked for goes to out with exit 0; after a usage error it goes to err.
            usage(registry, out);
            return Done;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-' && !words.empty()) {
            // After the command word, other options are the command's own ("print --id 1").
            words.push_back(a);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            err << "zolvar-admin: unknown option " << a << "\n";
            usage(registry, err);
            return Usage;
        } else {
            words.push_back(a);
        }
    }
    if (words.empty()) {
        usage(registry, err);
        return Usage;
    }
    const AdminCommand* command = registry.find(words[0]);
    const int nargs = static_cast<int>(words.size()) - 1;
    if (!command || nargs < command->minArgs || nargs > command->maxArgs) {
        if (!command)
            err << "zolvar-admin: unknown command " << words[0] << "\n";
        else
            err << "usage: zolvar-admin " << command->usage << "\n";
        if (!command)
            usage(registry, err);
        return Usage;
    }

    AdminContext ctx(workDir, year, parameters, in, out, err);
    ctx.args.assign(words.begin() + 1, words.end());
    ctx.registry = &registry;
    try {
        return command->run(ctx);
    } catch (const StopProgram& stop) {
        // out is flushed before the stop text so the command's output so far comes first; other
        // exceptions are not caught here.
        out.flush();
        err << stop.exitText() << "\n";
        return Stopped;
    }
}

} // namespace zolvar::store::admin
