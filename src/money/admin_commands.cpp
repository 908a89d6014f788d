/*
 * Registers four money commands for the admin tool: debts, debtors, cash-report and balances. Each
 * run function parses its own arguments, writes usage text to the error stream when they do not
 * fit, then calls the money routines that recompute or report. Afterwards it prints rows read back
 * from the tables those routines fill. Results are converted from Windows-1251 to UTF-8 for
 * output, and names given on the command line are converted the other way before use.
 */
#include "money/admin_commands.h"

#include "money/account_totals.h"
#include "money/daily_cash.h"
#include "money/debtors_report.h"
#include "money/debts.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/admin/admin.h"
#include "store/data_store.h"

#include <cstdio>
#include <optional>
#include <ostream>

namespace zolvar::money {

using namespace store::admin;

namespace {

// Recomputes the debts, then lists every client whose balance is not zero: number, name and
// balance with two decimals.
int runDebts(AdminContext& ctx)
{
    std::string name;
    if (!ctx.args.empty()) {
        // The only accepted form with arguments is exactly "--client NAME" with a non-empty name.
        if (ctx.args.size() != 2 || ctx.args[0] != "--client" || ctx.args[1].empty()) {
            ctx.err << "usage: zolvar-admin debts [--client NAME]\n";
            return Usage;
        }
        // Arguments arrive in UTF-8, while the store compares names in Windows-1251.
        name = platform::cp1251::fromUtf8(ctx.args[1]);
    }
    store::DataStore& store = ctx.store();
    const int n = computeDebts(store, name);
    if (n < 0)
        return BadInput;
    // With a name, a count of 0 from computeDebts is reported as an unknown client.
    if (!name.empty() && n == 0) {
        ctx.err << "zolvar-admin: no client " << ctx.args[1] << "\n";
        return BadInput;
    }
    // What the clients list shows: number, name, "Долг+/Кредит-", for every client that has a
    // balance.
    auto& clients = store.open<store::PRIVAT>();
    store::PRIVAT c;
    // All clients are listed in KEY_NAME_IDX order. For one client the walk uses KEY_NAME and
    // keeps only the rows whose upper-cased name matches.
    int rc = clients.file().setBefore(store::PRIVAT::layout().keyIndex(name.empty() ? "KEY_NAME_IDX" : "KEY_NAME"));
    while (rc == platform::isam::NoError && (rc = clients.file().next(&c)) == platform::isam::NoError) {
        if (!name.empty() && platform::cp1251::upper(c.NAME.view()) != platform::cp1251::upper(name))
            continue;
        const runtime::Amount balance = balanceOf(c);
        // Clients with a zero balance are left out of the list.
        if (balance.isZero())
            continue;
        ctx.out << c.NAME_IDX << '\t' << platform::cp1251::toUtf8(c.NAME.view()) << '\t' << balance.toString(2) << "\n";
    }
    return Done;
}

// Parses the group and the output choice, recomputes the debts, then writes the debtors report
// either as text lines or through a registered report output.
int runDebtors(AdminContext& ctx)
{
    // The report goes out as text (--text) or through a file format another subsystem added
    // (--pdf FILE).
    std::string group;
    bool text = false;
    bool bad = false;
    const store::admin::AdminReportOutput* output = nullptr;
    std::string outputFile;
    // Stops at the first argument that fits no form. Every argument is also looked up among the
    // registered report outputs.
    for (std::size_t i = 0; i < ctx.args.size() && !bad; ++i) {
        const std::string& a = ctx.args[i];
        const auto* o = ctx.registry ? ctx.registry->findReportOutput(a) : nullptr;
        if (a == "--group" && i + 1 < ctx.args.size()) {
            group = platform::cp1251::fromUtf8(ctx.args[++i]);
        } else if (a == "--text") {
            text = true;
        } else if (o && i + 1 < ctx.args.size() && !output) {
            output = o;
            outputFile = ctx.args[++i];
        } else {
            bad = true;
        }
    }
    // Exactly one of --text and an output must be chosen. Neither, or both, is a usage error.
    if (bad || text == (output != nullptr)) {
        ctx.err << "usage: zolvar-admin debtors [--group G] (--text | --pdf FILE)\n";
        return Usage;
    }
    store::DataStore& store = ctx.store();
    // As the main menu's "Долги клиентов": the balances are recomputed, then reported.
    if (computeDebts(store) < 0)
        return BadInput;
    DebtorsRequest request;
    request.group = group;
    // The report is stamped with the current date and clock time.
    request.date = runtime::today();
    request.time = runtime::clockNow();
    runtime::Report report;
    writeDebtorsReport(store, request, report);
    if (output)
        return output->write(ctx, report, "Список должников и кредиторов", outputFile);
    for (const std::string& line : report.lines())
        ctx.out << platform::cp1251::toUtf8(line) << "\n";
    return Done;
}

// Builds the daily cash report for a date, then prints its lines in the report table's key order.
int runCashReport(AdminContext& ctx)
{
    // The date defaults to the working date of the context's year.
    std::int32_t date = workingDateOf(ctx.year());
    // Stays 0 when --counted is not given.
    double counted = 0;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        const bool hasValue = i + 1 < ctx.args.size();
        if (a == "--date" && hasValue) {
            // An unreadable date is a usage error, and so is an unreadable amount for --counted.
            const auto d = parseDateArgument(ctx.args[++i]);
            if (!d) {
                ctx.err << "zolvar-admin: --date wants DD.MM.YYYY\n";
                return Usage;
            }
            date = *d;
        } else if (a == "--counted" && hasValue) {
            const auto c = runtime::Amount::fromString(ctx.args[++i]);
            if (!c) {
                ctx.err << "zolvar-admin: --counted wants an amount such as 1234.50\n";
                return Usage;
            }
            counted = c->toReal();
        } else {
            ctx.err << "usage: zolvar-admin cash-report [--date DD.MM.YYYY] [--counted AMOUNT]\n";
            return Usage;
        }
    }
    store::DataStore& store = ctx.store();
    // A false result means the report was not produced, so nothing is printed.
    if (!runDailyCashReport(store, date, counted))
        return BadInput;
    // The report as it will be printed: MREPORT in its key order.
    auto& report = store.open<store::MREPORT>();
    store::MREPORT line;
    // Lines are printed in KEY_ID order, the order in which they were numbered.
    int rc = report.file().setBefore(store::MREPORT::layout().keyIndex("KEY_ID"));
    while (rc == platform::isam::NoError && (rc = report.file().next(&line)) == platform::isam::NoError)
        ctx.out << platform::cp1251::toUtf8(line.LIST.view()) << "\n";
    return Done;
}

// Refreshes the account totals for the working date, then prints each account's number, name,
// received, paid out and their difference.
int runBalances(AdminContext& ctx)
{
    std::string name;
    if (!ctx.args.empty()) {
        // The only accepted form with arguments is exactly "--account NAME" with a non-empty name.
        if (ctx.args.size() != 2 || ctx.args[0] != "--account" || ctx.args[1].empty()) {
            ctx.err << "usage: zolvar-admin balances [--account NAME]\n";
            return Usage;
        }
        name = platform::cp1251::fromUtf8(ctx.args[1]);
    }
    store::DataStore& store = ctx.store();
    // As "Остатки на счетах": the totals refreshed for the working date, then listed.
    const int n = refreshAccountTotals(store, name, workingDateOf(ctx.year()));
    if (n < 0)
        return BadInput;
    // With a name, 0 accounts computed means the name matched no account.
    if (!name.empty() && n == 0) {
        ctx.err << "zolvar-admin: no account " << ctx.args[1] << "\n";
        return BadInput;
    }
    auto& accounts = store.open<store::NKASSA>();
    store::NKASSA a;
    int rc = accounts.file().setBefore(store::NKASSA::layout().keyIndex("KEY_NUMBER"));
    while (rc == platform::isam::NoError && (rc = accounts.file().next(&a)) == platform::isam::NoError) {
        // Matches the way the refresh finds the cash desk: clipped and upper-cased names are
        // compared.
        if (!name.empty() && platform::cp1251::upper(runtime::clip(a.NAME.view())) !=
                                 platform::cp1251::upper(runtime::clip(name)))
            continue;
        const auto in = runtime::Amount::fromReal(a.SUMMA_I);
        const auto out = runtime::Amount::fromReal(a.SUMMA_D);
        // The balance is received minus paid out. For example, 500.00 and 120.25 print 379.75.
        ctx.out << a.NUMBER << '\t' << platform::cp1251::toUtf8(runtime::clip(a.NAME.view())) << '\t'
                << in.toString(2) << '\t' << out.toString(2) << '\t' << (in - out).toString(2) << "\n";
    }
    // The walk must end at RecordNotAvailable. Any other code is a read failure and is reported.
    if (rc != platform::isam::RecordNotAvailable) {
        store.showError(35, accounts.label(), accounts.file().lastError());
        return BadInput;
    }
    return Done;
}

const AdminCommand balancesCommand = {
    "balances", "balances [--account NAME]",
    "refresh the account totals (all accounts, or the one named) and print number, name, received, paid out and "
    "balance of each",
    0, 2, runBalances};

const AdminCommand cashReportCommand = {
    "cash-report", "cash-report [--date DD.MM.YYYY] [--counted AMOUNT]",
    "the daily cash report: totals of every account, the clients' debts, the report lines (printed)", 0, 4,
    runCashReport};

const AdminCommand debtsCommand = {"debts", "debts [--client NAME]",
                                   "recompute the clients' debts and print number, name and balance of each client "
                                   "that has one",
                                   0, 2, runDebts};

const AdminCommand debtorsCommand = {"debtors", "debtors [--group G] (--text | --pdf FILE)",
                                     "recompute the clients' debts and print the debtors and creditors report "
                                     "(all clients, or those of group G)",
                                     1, 3, runDebtors};

} // namespace

// Adds the four commands to the registry given.
void registerAdminCommands(AdminRegistry& registry)
{
    registry.add(debtsCommand);
    registry.add(debtorsCommand);
    registry.add(cashReportCommand);
    registry.add(balancesCommand);
}

} // namespace zolvar::money
