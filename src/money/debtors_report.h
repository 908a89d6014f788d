#pragma once

// The debtors and creditors report: every client whose balance is not zero (|balance| > 0.009,
// exactly) and that belongs to the selected group, in name order, with the balance, telephone
// and address, and "Итого:" with the sum of the printed balances. The page header (title with
// the print date and time, the column heads) is repeated at the top of every page.

#include "runtime/amount.h"
#include "runtime/batch_pass.h"
#include "runtime/report.h"
#include "store/catalogue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

/** What one run of the report needs; the print date and time are inputs, so a run is
 *  reproducible. */
struct DebtorsRequest {
    std::string group;           ///< GLO:Group (Windows-1251); blank = every group
    std::int32_t date = 0;       ///< print date (day number)
    std::int32_t time = 0;       ///< print time (hundredths of a second since midnight)
    runtime::ReportFormat format; ///< page geometry: how many lines a page holds
};

/** The title line: "Список должников и кредиторов , напечатано:" + " dd.mm.yyyy hh:mm". */
std::string debtorsTitle(std::int32_t date, std::int32_t time);

/**
 * The report as a resumable pass over PRIVAT in PRI:KEY_NAME order (a progress window drives
 * it a few clients per tick; runPass drives it to its end). The lines go into `sink`: begin()
 * at the first step, end() when the pass is done, also after a read error (message 35 for
 * "PRIVAT" shown, the report ends with what was read) or a cancel (the total of what was
 * printed so far).
 */
class DebtorsReport : public runtime::BatchPass {
public:
    DebtorsReport(store::DataStore& store, DebtorsRequest request, runtime::ReportSink& sink);
    ~DebtorsReport() override;

    runtime::BatchProgress step(int maxRecords) override;
    void cancel() override;

    /** Σ of the printed balances so far. */
    runtime::Amount total() const { return m_total; }
    /** Clients printed so far. */
    int listed() const { return m_listed; }

private:
    void header();
    void print(std::string_view line);
    void finish();

    store::DataStore& m_store;
    DebtorsRequest m_request;
    runtime::ReportSink& m_sink;
    store::PRIVAT m_client{};
    std::unique_ptr<runtime::TableWalkPass> m_walk;
    runtime::Amount m_total;
    int m_listed = 0;
    int m_linesOnPage = 0;
    int m_pageLines = 1;
    bool m_begun = false;
    bool m_ended = false;
};

/** Runs the whole report into `sink` without a window. */
void writeDebtorsReport(store::DataStore& store, const DebtorsRequest& request, runtime::ReportSink& sink);

} // namespace zolvar::money
