#include "goods/stock_totals.h"

#include "platform/codepage.h"

#include <cfloat>
#include <stdexcept>

namespace zolvar::goods {

using namespace platform::isam;
using store::VINAP;

namespace {

std::string upperClip(std::string_view s)
{
    return platform::cp1251::upper(runtime::clip(s));
}

} // namespace

StockTotals::StockTotals(store::DataStore& store, const GoodsContext& ctx, StockTab tab)
    : m_store(store), m_fields(m_row), m_file(VINAP::layout())
{
    auto& table = store.open<VINAP>();
    ctx.registerNames(m_names);
    m_chain.append(m_fields);
    m_chain.append(m_names);
    const ListTab& tabDef = stockTab(tab);
    if (!tabDef.filter.empty()) {
        auto compiled = runtime::expr::Expression::compile(tabDef.filter, m_chain);
        if (!compiled)
            throw std::logic_error("stock tab filter: " + compiled.error().message);
        m_filter = std::move(compiled).expression();
        m_hasFilter = true;
    }

    // A connection of its own: the list keeps walking the table's handle meanwhile.
    int rc = m_file.open(store.hostPath(table).string(), ReadWriteShared, store.ownerPassword(table));
    if (rc == FileAlreadyOpen)
        rc = NoError;
    if (rc != NoError) {
        m_openError = m_file.lastError().code ? m_file.lastError() : Error{rc, {}, 0, {}};
        return;
    }
    m_file.send("QUICKSCAN=on");

    const std::string group = upperClip(ctx.Groups.view());
    if (tab == StockTab::Group && !group.empty()) {
        // Only one group's rows count: walk that group's run of the group key instead of
        // filtering the whole file. The sums do not depend on the order.
        m_walk = std::make_unique<runtime::TableWalkPass>(m_file, &m_row, VINAP::layout().keyIndex("VIN:KEY_HOST"),
                                                          [this] { return visit(); });
        VINAP start{};
        start.SKLAD = ctx.Groups.view();
        start.PRICE = -DBL_MAX;
        start.PRICE1 = -DBL_MAX;
        m_walk->startAt(&start);
        m_walk->setLimit([this, group] { return upperClip(m_row.SKLAD.view()) == group; });
    } else {
        m_walk = std::make_unique<runtime::TableWalkPass>(m_file, &m_row, VINAP::layout().keyIndex(tabDef.key),
                                                          [this] { return visit(); });
    }
}

StockTotals::~StockTotals() = default;

bool StockTotals::visit()
{
    if (m_hasFilter && !m_filter.test())
        return true;
    ++m_sums.rows;
    if (m_row.SUMMA != DBL_MAX)
        m_sums.summa += runtime::Amount::fromReal(m_row.SUMMA);
    if (m_row.SUMMA1 != DBL_MAX)
        m_sums.summa1 += runtime::Amount::fromReal(m_row.SUMMA1);
    if (m_row.CALC != DBL_MAX)
        m_sums.quantity += runtime::Amount::fromReal(m_row.CALC);
    return true;
}

runtime::BatchProgress StockTotals::step(int maxRecords)
{
    if (m_failed || !m_walk) {
        if (!m_failed) {
            m_failed = true;
            m_store.saveError(m_openError);
            m_store.message(35, "VINAP");
        }
        runtime::BatchProgress p;
        p.done = true;
        return p;
    }
    // One read transaction per step: the pages of a step come from one state of the file and
    // the lock is taken once, not once per page; it is released before the window waits.
    const bool txn = m_file.stream() == NoError;
    const auto p = m_walk->step(maxRecords);
    if (txn)
        m_file.flush();
    if (p.done && m_walk->error() != NoError && !m_failed) {
        m_failed = true;
        const Error err = m_file.lastError().code ? m_file.lastError() : Error{m_walk->error(), {}, 0, {}};
        m_store.saveError(err);
        m_store.message(35, "VINAP");
    }
    return p;
}

std::optional<StockSums> StockTotals::run(int batch)
{
    runtime::runPass(*this, batch);
    if (m_failed)
        return std::nullopt;
    return m_sums;
}

} // namespace zolvar::goods
