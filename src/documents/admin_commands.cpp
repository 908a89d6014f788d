/*
 * Implements the zolvar-admin commands post, delete-doc and note-search, plus the stock check, and
 * adds them to the registry. Each run function takes its options from ctx.args, does its work on
 * ctx.store(), and writes results to ctx.out and messages to ctx.err. It returns Done, Usage for
 * bad arguments, or BadInput when the data refused or differed. Warnings from posting are sent to
 * a SilentWarnings object.
 */
#include "documents/admin_commands.h"

#include "documents/document_import.h"
#include "documents/note_search.h"
#include "documents/posting.h"
#include "documents/stock_reconciliation.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/admin/admin.h"
#include "store/data_store.h"

#include <charconv>
#include <iomanip>
#include <istream>
#include <ostream>

namespace zolvar::documents {

using namespace store::admin;

namespace {

int runPost(AdminContext& ctx)
{
    // Without --date, documents with no date of their own get the working date of the store's
    // year.
    std::int32_t date = workingDateOf(ctx.year());
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        // Only --date followed by a value is accepted; any other argument, or --date at the end
        // with no value, gives usage.
        if (ctx.args[i] == "--date" && i + 1 < ctx.args.size()) {
            const auto d = parseDateArgument(ctx.args[++i]);
            if (!d) {
                ctx.err << "zolvar-admin: --date wants DD.MM.YYYY\n";
                return Usage;
            }
            date = *d;
        } else {
            ctx.err << "usage: zolvar-admin post [--date DD.MM.YYYY]\n";
            return Usage;
        }
    }
    store::DataStore& store = ctx.store();
    SilentWarnings warnings;
    int refused = 0;
    std::string text;
    // The input is read one JSON document per line. A refused line does not stop the run, so the
    // lines after it are still posted.
    for (int lineNo = 1; std::getline(ctx.in, text); ++lineNo) {
        // Lines made only of spaces, tabs and carriage returns are skipped without a message, and
        // the line counter still advances.
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (text.find('\0') != std::string::npos) {
            ctx.err << "line " << lineNo << ": a NUL byte in the line\n";
            ++refused;
            continue;
        }
        // Parsing without exceptions gives a discarded value on malformed text instead of
        // throwing.
        const auto json = nlohmann::json::parse(text, nullptr, false);
        if (json.is_discarded()) {
            ctx.err << "line " << lineNo << ": malformed JSON\n";
            ++refused;
            continue;
        }
        const ImportResult r = importDocument(store, json, date, warnings);
        if (r.id == 0) {
            // importDocument leaves kind empty when the object or its "kind" was unusable, so no
            // "refused:" prefix is printed then.
            ctx.err << "line " << lineNo << ": " << (r.kind.empty() ? "" : r.kind + " refused: ") << r.error
                    << "; nothing of it written\n";
            ++refused;
            continue;
        }
        // std::endl flushes after each posted document, so a reader of the output sees every id as
        // soon as it exists.
        ctx.out << lineNo << ' ' << r.kind << ' ' << r.id << std::endl;
    }
    // One refused line is enough to make the whole run report BadInput, even though the other
    // documents were posted.
    return refused ? BadInput : Done;
}

int runDeleteDoc(AdminContext& ctx)
{
    const std::string& kind = ctx.args[0];
    std::int32_t id = 0;
    const std::string& idText = ctx.args[1];
    const auto [p, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // The id must be the whole argument as a positive decimal number, so "12x", "0" and "-3" all
    // give usage.
    if ((kind != "receipt" && kind != "sale") || ec != std::errc() || p != idText.data() + idText.size() || id <= 0) {
        ctx.err << "usage: zolvar-admin delete-doc receipt|sale ID\n";
        return Usage;
    }
    store::DataStore& store = ctx.store();
    SilentWarnings warnings;
    Posting posting(store, warnings);
    // The header becomes the current record of its table, as a list leaves it for its form.
    auto find = [&]<class Header>(store::Table<Header>& t) {
        t.clearBuffer();
        t.rec().DOCID = id;
        return t.file().get(Header::layout().keyIndex("KEY_DOCID"), t.buffer()) == platform::isam::NoError;
    };
    // The lookup leaves the found header in its table's buffer, which is where deleteReceipt and
    // deleteSale work from.
    const bool found = kind == "receipt" ? find(store.open<store::IINCRASE>()) : find(store.open<store::DDECRASE>());
    if (!found) {
        ctx.err << "zolvar-admin: no " << kind << ' ' << id << "\n";
        return BadInput;
    }
    const int rc = kind == "receipt" ? posting.deleteReceipt() : posting.deleteSale();
    // A non-zero result from the posting gives BadInput with nothing printed here.
    if (rc != 0)
        return BadInput;
    ctx.out << kind << ' ' << id << " deleted with its lines\n";
    return Done;
}

int runStockCheck(AdminContext& ctx)
{
    const StockReconciliation r = reconcileStock(ctx.store());
    if (r.error) {
        ctx.err << "zolvar-admin: the tables could not be read: " << platform::isam::errorText(r.error) << " ("
                << r.error << ")\n";
        return BadInput;
    }
    for (const StockDifference& d : r.differences) {
        ctx.out << platform::cp1251::toUtf8(d.name) << " | " << runtime::Amount::fromReal(d.price).toString() << " | "
                << runtime::Amount::fromReal(d.price1).toString() << ": ";
        // A quantity summed from the documents with no stock row behind it is reported as "no
        // stock row" instead of a stored value.
        if (d.rowMissing)
            ctx.out << "no stock row";
        else
            ctx.out << "stored " << d.stored.toString();
        ctx.out << ", documents " << d.documents.toString() << "\n";
    }
    ctx.out << r.rowsChecked << " stock rows checked, " << r.differences.size() << " differ from the documents\n";
    // The exit status tells a script whether any row differs.
    return r.differences.empty() ? Done : BadInput;
}

int runNoteSearch(AdminContext& ctx)
{
    store::DataStore& store = ctx.store();
    // The search text is converted to Windows-1251, which is the encoding the stored notes are in.
    const std::string text = platform::cp1251::fromUtf8(ctx.args[0]);
    // When keepsPreviousMarks holds, no search pass runs, and the command only lists the sales
    // that were marked before.
    if (!keepsPreviousMarks(text)) {
        NoteSearchPass pass(store, text);
        runtime::runPass(pass, kNoteSearchRecordsPerTick);
        if (!pass.succeeded()) {
            ctx.err << "zolvar-admin: the note search failed; the previous marks are kept\n";
            return BadInput;
        }
    }
    int error = 0;
    // The listing runs even after the search was skipped, and error is read only after the loop
    // ends.
    for (const MarkedHeader& h : markedHeaders(store, &error))
        ctx.out << h.docId << ' ' << platform::cp1251::toUtf8(h.docNumber) << "\n";
    if (error) {
        ctx.err << "zolvar-admin: the sales headers could not be read: " << platform::isam::errorText(error) << " ("
                << error << ")\n";
        return BadInput;
    }
    return Done;
}

const AdminCommand postCommand = {
    "post", "post [--date DD.MM.YYYY]",
    "post receipts and sales from JSON lines on standard input, each document whole or not at all", 0, 2, runPost};
const AdminCommand deleteDocCommand = {"delete-doc", "delete-doc receipt|sale ID",
                                       "delete a document with its lines and their stock movements", 2, 2,
                                       runDeleteDoc};
const AdminCommand noteSearchCommand = {
    "note-search", "note-search TEXT",
    "mark the sales whose note contains TEXT (any letter case; \"+\" keeps the marks) and list the marked ones",
    1, 1, runNoteSearch};
const AdminCheck stockCheck = {"--stock", "recompute every stock row's quantity from the year's documents",
                               runStockCheck};

} // namespace

// Registers the three commands and the check; without this call none of them is reachable.
void registerAdminCommands(AdminRegistry& registry)
{
    registry.add(postCommand);
    registry.add(deleteDocCommand);
    registry.add(noteSearchCommand);
    registry.addCheck(stockCheck);
}

} // namespace zolvar::documents
