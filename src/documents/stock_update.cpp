#include "documents/stock_update.h"

namespace zolvar::documents {

using runtime::Amount;

std::string_view stateCode(LineAction action, bool rowFound)
{
    switch (action) {
    case LineAction::Insert:
        return rowFound ? "INSCNG" : "INSINS";
    case LineAction::Change:
        return rowFound ? "CNGCNG" : "CNGINS";
    case LineAction::Delete:
        return rowFound ? "DELCNG" : "DELINS";
    }
    return {};
}

Amount newStockQuantity(Direction direction, LineAction action, bool rowFound, Amount v, Amount c, Amount q)
{
    // Written as the intake table; an issue is the same movement with the opposite sign,
    // except that a deleted sale line gives back its own quantity.
    const bool intake = direction == Direction::Intake;
    switch (action) {
    case LineAction::Insert:
        return intake ? (rowFound ? v + c : c) : (rowFound ? v - c : -c);
    case LineAction::Change:
        return intake ? (rowFound ? v + c - q : c - q) : (rowFound ? v + q - c : q - c);
    case LineAction::Delete:
        return intake ? (rowFound ? v - q : -c) : (rowFound ? v + c : c);
    }
    return v;
}

int findStockRow(platform::isam::IsamFile& stock, const runtime::FixedString<30>& name, double purchase, double retail,
                 store::VINAP& row)
{
    static const int keyGood = store::VINAP::layout().keyIndex("KEY_GOOD");
    stock.clearRecord(&row);
    row.NAME = name;
    row.PRICE = purchase;
    row.PRICE1 = retail;
    const int rc = stock.get(keyGood, &row);
    if (rc != platform::isam::NoError)
        stock.clearRecord(&row); // a row that is not there comes back blank
    return rc;
}

int fillStockRow(store::VINAP& row, const StockMovement& m, bool insert)
{
    if (insert) {
        row.NUMBER = m.number;
        row.DATE = 0;
        row.PRICE = m.purchase;
        row.PRICE1 = m.retail;
        row.UNIT = m.unit;
    }
    row.NAME = m.name;
    row.SKLAD = m.group;
    row.CALC = m.quantity.toReal();
    row.UNIT = m.unit;
    row.UNIT1 = m.unit1;
    row.CALC_UNIT = m.calcUnit;
    row.CALC1 = m.wholesale;
    // The sums follow the row's own prices: in change mode those are the stored ones, which
    // are the line's too, since the row was found by them.
    row.SUMMA = Amount::fromReal(row.PRICE).times(m.quantity).toReal();
    row.SUMMA1 = Amount::fromReal(row.PRICE1).times(m.quantity).toReal();
    if (m.quantity.isNegative())
        return 2;
    return m.quantity.isZero() ? 1 : 0;
}

} // namespace zolvar::documents
