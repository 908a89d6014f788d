#pragma once

// The daily balances of an account (PKASSA) as "Остатки по счету" shows and prints them: which
// records a tab shows, the shortage and its exact total, and the report "Остатки".

#include "runtime/amount.h"
#include "runtime/report.h"
#include "store/catalogue.h"

#include <cstdint>
#include <string>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

/** Which balances: the account's records, all of them ("Все") or those of a period. */
struct BalancesView {
    std::int32_t account = 0; ///< GLO:KASNUMBER
    bool all = true;          ///< the "Все" tab; otherwise "За период"
    std::int32_t from = 0;    ///< GLO:Beg_date
    std::int32_t to = 0;      ///< GLO:End_date
};

bool inBalancesView(const store::PKASSA& p, const BalancesView& view);

/** "Недостача" of a record: PKA:SUMMA_CALC − PKA:SUMMA_REAL, exact. */
runtime::Amount shortageOf(const store::PKASSA& p);

/** Σ shortage over the records the view shows; false when the table cannot be read (message
 *  shown). */
bool shortageTotal(store::DataStore& store, const BalancesView& view, runtime::Amount& total);

struct BalancesReportRequest {
    BalancesView view;
    std::string accountName; ///< Windows-1251
    runtime::ReportFormat format;
};

/**
 * The report "Остатки": a title with the account and, for a period, "dd.mm.yyyy по dd.mm.yyyy";
 * columns "Дата", "Сумма посчитано", "Сумма реально", "Недостача" (numbers "n-_13.2B"), one
 * line per record of the view in date order, then "Недостача:" with the exact total. Pages
 * of runtime::linesPerPage(format) lines, the header repeated. False when the table cannot
 * be read (message shown).
 */
bool writeBalancesReport(store::DataStore& store, const BalancesReportRequest& request, runtime::ReportSink& sink);

} // namespace zolvar::money
