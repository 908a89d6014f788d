/*
 * Sets the price-list flag of every stock row. The price-list group names are read once at
 * construction, run() drives the streamed pass, and visit() decides each flag from the switches
 * and the row before it, writing only the flags that change.
 */
#include "goods/price_list_preparation.h"

#include "goods/reference_rules.h"
#include "runtime/rounding.h"

namespace zolvar::goods {

using namespace platform::isam;
using store::VINAP;

namespace {

// Walks key LIS:KEY_ID from the first record of the price-list kind while the kind stays the same;
// any setAt or next error ends the loop with the names read so far.
std::set<std::string> listedGroups(store::DataStore& store)
{
    std::set<std::string> names;
    auto& lists = store.open<store::LSTTYPES>();
    // Read through a scratch record: the list windows keep their record in the buffer.
    store::LSTTYPES rec{};
    rec.GROUP_ID = kListPriceGroups;
    IsamFile& f = lists.file();
    int rc = f.setAt(store::LSTTYPES::layout().keyIndex("LIS:KEY_ID"), &rec);
    while (rc == NoError && (rc = f.next(&rec)) == NoError && rec.GROUP_ID == kListPriceGroups)
        names.insert(rec.NAME.str());
    return names;
}

} // namespace

PriceListPreparation::PriceListPreparation(store::DataStore& store, const GoodsContext& ctx)
    : StreamedStockPass(store, VINAP::layout().keyIndex("VIN:KEY_HOST")),
      m_ctx(ctx),
      m_listedGroups(ctx.OnlyListedGroups ? listedGroups(store) : std::set<std::string>{})
{
}

void PriceListPreparation::run()
{
    runtime::runPass(*this, 4096);
}

bool PriceListPreparation::visit()
{
    const double quantity = m_row.CALC;
    const double retail = runtime::roundTo(m_row.PRICE1, 0.01);
    const std::string_view name = m_row.NAME.view();

    // Every row starts listed (unless its group is not a price-list group), and each later rule
    // can only clear the flag.
    char flag = '+';
    if (m_ctx.OnlyListedGroups)
        flag = m_listedGroups.count(std::string(m_row.SKLAD.view())) ? '+' : ' ';
    if (quantity == 0 && !m_ctx.Null)
        flag = ' ';
    if (quantity < 0 && !m_ctx.Minus)
        flag = ' ';
    // A row repeating the previous name, rounded retail and wholesale price is left out. The
    // repeat stays when the previous row had zero quantity and Null is off, because that row was
    // itself left out.
    if (m_ctx.DiffPrices && name == m_prevName && retail == m_prevRetail && m_row.CALC1 == m_prevWholesale
        && (m_prevQuantity != 0 || m_ctx.Null))
        flag = ' ';

    // Updated before the early return, so they always describe the row just read, listed or not.
    m_prevName.assign(name);
    m_prevRetail = retail;
    m_prevWholesale = m_row.CALC1;
    m_prevQuantity = quantity;

    // Unchanged flags are not written, so a rerun writes only real changes.
    if (m_row.UNIT1[4] == flag)
        return true;
    m_row.UNIT1[4] = flag;
    IsamFile& f = m_table.file();
    if (f.put(&m_row) == NoError) {
        ++m_written;
        return true;
    }
    // The pass goes on after telling the user; what was written stays written.
    const Error err = f.lastError();
    // The box has only OK, so the failed row is not retried and the pass never stops here.
    endStream();
    store::Message m;
    m.text = errorText(err.code);
    m.caption = "Ошибка";
    m.buttons = {store::Button::Ok};
    m_store.messages().show(m);
    restartStream();
    return true;
}

} // namespace zolvar::goods
