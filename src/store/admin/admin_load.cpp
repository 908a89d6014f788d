// load LABEL: add the records read as JSON lines from standard input, all or nothing.

#include "platform/isam/transaction.h"
#include "store/admin/admin_table_arg.h"
#include "store/record_json.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

namespace zolvar::store::admin {

namespace {

using namespace platform::isam;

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
        ctx.err << "zolvar-admin: " << errorText(txn.status()) << " (" << txn.status() << ")\n";
        return BadInput;
    }
    for (const Pending& p : records) {
        // The struct buffer may be stricter aligned than a vector<char>; add from the table's own buffer.
        std::memcpy(t->buffer(), p.record.data(), p.record.size());
        if (f.add(t->buffer()) != NoError) {
            const Error e = f.lastError();
            txn.rollback();
            ctx.err << "line " << p.line << ": ";
            if (e.code == DuplicateKey)
                ctx.err << "duplicate in unique key " << e.keyName << "\n";
            else
                ctx.err << errorText(e.code) << " (" << e.code << ")\n";
            ctx.err << "nothing added\n";
            return BadInput;
        }
    }
    if (txn.commit() != NoError) {
        const Error e = txn.lastError();
        ctx.err << "zolvar-admin: commit failed: " << errorText(e.code) << " (" << e.code << ")\nnothing added\n";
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
