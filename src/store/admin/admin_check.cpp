// check: every table file of the working year and FIRMA, opened directly (not through the
// layer, whose recovery would mend what we want to see): layout, keys, integrity.

#include "store/admin/admin.h"

#include "platform/codepage.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace zolvar::store::admin {

namespace {

using namespace platform::isam;

// SQLite's integrity report may put several findings in one text, a line each: every line
// gets the table's label and file, so none is left without them.
void addLines(std::vector<std::string>& problems, const std::string& text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            problems.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

int run(AdminContext& ctx)
{
    if (!ctx.args.empty()) {
        const AdminCheck* check = ctx.registry ? ctx.registry->findCheck(ctx.args[0]) : nullptr;
        if (!check) {
            ctx.err << "zolvar-admin: check has no option " << ctx.args[0] << "\n";
            return Usage;
        }
        return check->run(ctx);
    }
    DataStore& store = ctx.store();
    int damaged = 0;
    int checked = 0;
    for (TableBase* t : store.tables()) {
        store.lookupFileName(*t);
        const std::string name = platform::cp1251::toUtf8(t->fileName());
        const std::string host = store.hostPath(*t).string();
        IsamFile& f = t->file();
        f.close();
        const int rc = f.open(host, ReadWriteShared, store.ownerPassword(*t));
        if (rc == FileNotFound || rc == PathNotFound) {
            ctx.out << t->label() << ' ' << name << ": not created yet\n";
            continue;
        }
        ++checked;
        std::vector<std::string> problems;
        if (rc != NoError && rc != KeysNeedRebuilding) {
            std::string text = std::string(errorText(rc)) + " (" + std::to_string(rc) + ")";
            if (!f.lastError().fsText.empty())
                text += ": " + f.lastError().fsText;
            problems.push_back(text);
        } else {
            if (rc == KeysNeedRebuilding)
                problems.push_back(std::string(errorText(rc)) + " (" + std::to_string(rc) + ")");
            for (const std::string& p : f.check())
                addLines(problems, p);
        }
        f.close();
        // The open rolls a crashed writer's hot journal back and deletes it; one that could not
        // be rolled back makes the open or the check above fail. A journal still there after a
        // sound read is not hot: another program is writing right now, or it belongs to a
        // transaction over several files that had committed when its writer stopped (its
        // super-journal is gone, so SQLite ignores it and replaces it at the next write).
        std::error_code ec;
        if (std::filesystem::exists(host + "-journal", ec))
            ctx.out << t->label() << ' ' << name << ": note: a journal remains beside the file (" << host
                    << "-journal); it is not needed to read the file and SQLite replaces it at the next write; "
                       "never delete it by hand\n";
        if (problems.empty())
            continue;
        ++damaged;
        for (const std::string& p : problems)
            ctx.out << t->label() << ' ' << name << ": " << p << '\n';
    }
    // Harmless but never cleaned by the program itself: reported, and removed by reindex.
    for (const DataStore::Leftover& l : store.leftovers()) {
        ctx.out << "leftover " << l.path.string() << ": ";
        if (l.kind == DataStore::Leftover::Kind::Creation)
            ctx.out << "a table creation of process " << l.pid
                    << (l.ownerGone ? ", which has ended (reindex removes it)\n" : ", which still runs\n");
        else
            ctx.out << "an unfinished key rebuild (reindex removes those of the tables it rebuilds)\n";
    }
    ctx.out << checked << " table files checked, " << damaged << " with problems\n";
    return damaged ? BadInput : Done;
}

} // namespace

extern const AdminCommand checkCommand;
const AdminCommand checkCommand = {"check", "check [--OPTION]",
                                   "check every table file of the working year: layout, keys, integrity", 0, 1, run};

} // namespace zolvar::store::admin
