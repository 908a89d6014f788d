// load LABEL: add the records read as JSON lines from standard input, all or nothing.

#include "platform/isam/transaction.h"
#include "store/admin/admin_table_arg.h"
#include "store/record_json.h"

#include "platform/codepage.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

namespace zolvar::store::admin {

namespace {

using namespace platform::isam;

// A write that fails for anything but a duplicate is the file's fault, not the input line's:
// name the table file, what the driver saw, and what the system says about writing there (an
// immutable file, a read-only directory where the journal cannot be made).
void fileFailure(AdminContext& ctx, TableBase& t, const Error& e, const char* what)
{
    const std::filesystem::path host = ctx.store().hostPath(t);
    ctx.err << "zolvar-admin: " << what << " the table file " << platform::cp1251::toUtf8(t.fileName()) << " ("
            << host.string() << "): " << errorText(e.code) << " (" << e.code << ")";
    if (!e.fsText.empty())
        ctx.err << ", " << e.fsText;
    if (::access(host.c_str(), W_OK) != 0)
        ctx.err << "; the file: " << std::strerror(errno);
    else if (::access(host.parent_path().c_str(), W_OK) != 0)
        ctx.err << "; its directory: " << std::strerror(errno);
    ctx.err << "\n";
}

int run(AdminContext& ctx)
{
    TableBase* t = keyedTable(ctx, ctx.args[0]);
    if (!t)
        return BadInput;

    // Every line is checked before the first record is added, so a bad line anywhere adds
    // nothing and every bad line is reported at once.
    struct Pending {
        int line;
        std::vector<char> record;
    };
    std::vector<Pending> records;
    bool bad = false;
    std::string text;
    for (int lineNo = 1; std::getline(ctx.in, text); ++lineNo) {
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // The parser would take a NUL as the end of the text and ignore what follows it.
        if (const auto nul = text.find('\0'); nul != std::string::npos) {
            ctx.err << "line " << lineNo << ": a NUL byte at column " << nul + 1 << "\n";
            bad = true;
            continue;
        }
        const auto json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_discarded()) {
            ctx.err << "line " << lineNo << ": malformed JSON\n";
            bad = true;
            continue;
        }
        Pending p{lineNo, std::vector<char>(t->layout().structSize)};
        t->file().clearRecord(p.record.data());
        const std::string why = jsonToRecord(t->layout(), json, p.record.data());
        if (!why.empty()) {
            ctx.err << "line " << lineNo << ": " << why << "\n";
            bad = true;
            continue;
        }
        records.push_back(std::move(p));
    }
    if (bad) {
        ctx.err << "nothing added\n";
        return BadInput;
    }

    DataStore& store = ctx.store();
    store.open(*t);
    IsamFile& f = t->file();
    Transaction txn{&f};
    if (txn.status() != NoError) {
        fileFailure(ctx, *t, txn.lastError(), "cannot write");
        ctx.err << "nothing added\n";
        return BadInput;
    }
    for (const Pending& p : records) {
        // The struct buffer may be stricter aligned than a vector<char>; add from the table's own buffer.
        std::memcpy(t->buffer(), p.record.data(), p.record.size());
        if (f.add(t->buffer()) != NoError) {
            const Error e = f.lastError();
            txn.rollback();
            if (e.code == DuplicateKey)
                ctx.err << "line " << p.line << ": duplicate in unique key " << e.keyName << "\n";
            else
                fileFailure(ctx, *t, e, "cannot write");
            ctx.err << "nothing added\n";
            return BadInput;
        }
    }
    if (txn.commit() != NoError) {
        fileFailure(ctx, *t, txn.lastError(), "cannot commit to");
        ctx.err << "nothing added\n";
        return BadInput;
    }
    ctx.out << records.size() << " records added to " << t->label() << "\n";
    return Done;
}

} // namespace

extern const AdminCommand loadCommand;
const AdminCommand loadCommand = {"load", "load LABEL",
                                  "add records from JSON lines on standard input, all or nothing", 1, 1, run};

} // namespace zolvar::store::admin
