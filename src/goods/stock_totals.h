#pragma once

// The two totals under the stock list: the purchase and retail sums (and the quantity and the
// row count) over the rows of the current tab, in its order and with its filter. The sums are
// the stored VIN:SUMMA / VIN:SUMMA1; a value equal to the largest real (what a broken import
// or an overflow leaves) is left out rather than swamping the total.
//
// The pass reads through its own connection to the file, so the list's position and record
// buffer are never disturbed, and can run a few thousand rows per timer tick while the list
// stays usable; each step reads inside one short transaction.

#include "goods/goods_context.h"
#include "goods/list_tabs.h"
#include "runtime/amount.h"
#include "runtime/batch_pass.h"
#include "runtime/expr/expression.h"
#include "runtime/expr/resolvers.h"
#include "store/data_store.h"

#include <cstdint>
#include <memory>

namespace zolvar::goods {

/** The sums are exact (runtime::Amount): a tab whose rows cancel out shows 0.00, not -0.00. */
struct StockSums {
    runtime::Amount summa;    ///< purchase sum
    runtime::Amount summa1;   ///< retail sum
    runtime::Amount quantity; ///< sum of VIN:CALC
    std::int64_t rows = 0;
};

class StockTotals : public runtime::BatchPass {
public:
    /** Totals over a tab of the stock list; VINAP is opened through the layer first. */
    StockTotals(store::DataStore& store, const GoodsContext& ctx, StockTab tab);
    ~StockTotals() override;

    runtime::BatchProgress step(int maxRecords) override;

    const StockSums& sums() const { return m_sums; }
    /** A read failed (message 35 for "VINAP" shown): the list is to close. */
    bool failed() const { return m_failed; }

    /** Run to the end in steps of `batch` records; the sums, or nullopt after a failure. */
    std::optional<StockSums> run(int batch = 4096);

private:
    bool visit();

    store::DataStore& m_store;
    store::VINAP m_row{};
    runtime::expr::RecordResolver m_fields;
    runtime::expr::NamedValues m_names;
    runtime::expr::ResolverChain m_chain;
    runtime::expr::Expression m_filter;
    bool m_hasFilter = false;
    platform::isam::IsamFile m_file;
    std::unique_ptr<runtime::TableWalkPass> m_walk;
    platform::isam::Error m_openError;
    StockSums m_sums;
    bool m_failed = false;
};

} // namespace zolvar::goods
