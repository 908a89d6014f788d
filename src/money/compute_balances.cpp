/*
 * Maps a mode text to a balance mode and its progress text, then runs one computation by mode:
 * account totals, the cash report, the clients' debts, or the daily cash report. Each of these
 * owns its transaction and its messages. The context carries the date, the current account and the
 * counted cash in, and only TodayKassa writes the account back. previousReportBlocked dry-runs the
 * emptying of MREPORT before TodayKassa starts.
 */
#include "money/compute_balances.h"

#include "money/account_totals.h"
#include "money/cash_report.h"
#include "money/daily_cash.h"
#include "money/debts.h"
#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "store/data_store.h"

namespace zolvar::money {

using namespace platform::isam;

std::optional<BalanceMode> balanceModeOf(std::string_view text)
{
    // Upper-casing first makes "calckassa" and "CalcKassa" match as well.
    const std::string t = platform::cp1251::upper(text);
    if (t == "CALCKASSA")
        return BalanceMode::CalcKassa;
    if (t == "KASREPORT")
        return BalanceMode::KasReport;
    if (t == "CALCPRIVATE")
        return BalanceMode::CalcPrivate;
    if (t == "TODAYKASSA")
        return BalanceMode::TodayKassa;
    return std::nullopt;
}

std::string_view balanceProgressText(BalanceMode mode)
{
    switch (mode) {
    case BalanceMode::CalcKassa:
        return "идет расчет остатков на счетах";
    case BalanceMode::KasReport:
        return "создаем отчет по кассе";
    case BalanceMode::CalcPrivate:
        return "идет расчет долгов клиентов";
    case BalanceMode::TodayKassa:
        return "ежедневный отчет по кассе";
    }
    // Only an out-of-range mode reaches this, and it gets empty text.
    return {};
}

bool computeBalances(store::DataStore& store, std::string_view name, BalanceMode mode, BalanceContext& ctx)
{
    switch (mode) {
    case BalanceMode::CalcKassa:
        // The callees return a negative number on failure; zero counts as success, so computeDebts
        // finding no client of that name still answers true.
        return refreshAccountTotals(store, name, ctx.date) >= 0;
    case BalanceMode::KasReport:
        // The report uses whatever account the context holds, for example the cash desk a previous
        // TodayKassa set.
        return writeCashReport(store, {ctx.account, ctx.accountName, ctx.date, ctx.countedCash}) >= 0;
    case BalanceMode::CalcPrivate:
        return computeDebts(store, name) >= 0;
    case BalanceMode::TodayKassa: {
        const auto daily = runDailyCashReport(store, ctx.date, ctx.countedCash);
        if (!daily)
            return false;
        // The context changes only after the whole daily run succeeded.
        ctx.account = daily->account;
        ctx.accountName = daily->accountName;
        return true;
    }
    }
    // A mode outside the enum computes nothing and fails.
    return false;
}

std::optional<std::string> previousReportBlocked(store::DataStore& store)
{
    auto& report = store.open<store::MREPORT>();
    IsamFile& f = report.file();
    int rc;
    Error err;
    {
        // Emptying the file inside a transaction that is rolled back: whatever would keep the
        // report from being replaced shows here, and the old lines stay for printing.
        Transaction txn{&f};
        // If the transaction cannot start, its own status and error are what get reported, and the
        // file is not touched.
        rc = txn.status();
        err = txn.lastError();
        if (rc == NoError) {
            rc = f.clearFile();
            err = f.lastError();
        }
        // The rollback runs on success too, so the old report lines always survive the check.
        txn.rollback();
    }
    if (rc == NoError)
        return std::nullopt;
    const std::string file = store.hostPath(report).string();
    // The file-system text is used when one is present; otherwise the text for the return code.
    const std::string text = err.code == FileSystemError && !err.fsText.empty() ? err.fsText : errorText(rc);
    return "Ошибка удаления временного|файла:" + file + "|Номер ошибки:" + std::to_string(rc) + "," + text +
           "|Вам будет показан старый отчет.";
}

} // namespace zolvar::money
