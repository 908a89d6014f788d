/*
 * The editor works directly in the record buffers of the store's DECRASE and DDECRASE tables. open
 * records the action, prepares the line buffer and derives the form values from it. Each accept
 * method then recomputes the line's quantity or sum from the entry that changed. openedOnRow and
 * available decide whether the line's opened quantity still counts as part of the stock row. save
 * packs the units, refreshes the sum and hands the line with its opened copy to Posting.
 */
#include "documents/sale_line_editor.h"

#include "documents/line_arithmetic.h"
#include "documents/posting.h"
#include "runtime/amount.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "store/vat_rates.h"

namespace zolvar::documents {

using runtime::Amount;

namespace {

// Quantities are added and subtracted as Amount rather than as raw doubles, and only converted
// back at the end.
Amount exact(double v) { return Amount::fromReal(v); }

} // namespace

SaleLineEditor::SaleLineEditor(store::DataStore& store, double defaultVat) : m_store(store), m_defaultVat(defaultVat) {}

// Every edit goes into the table's buffer record, so anything that re-reads that table's current
// record changes what the editor sees.
store::DECRASE& SaleLineEditor::line() { return m_store.table<store::DECRASE>().rec(); }

void SaleLineEditor::takeHeader()
{
    const store::DDECRASE& h = m_store.table<store::DDECRASE>().rec();
    store::DECRASE& l = line();
    l.DOCID = h.DOCID;
    l.DATE = h.DATE;
    l.PRV_IDX = h.PRV_IDX;
}

void SaleLineEditor::takeUnits()
{
    unit = unitEntry(line().UNIT.raw());
    unit1 = unitEntry(line().UNIT1.raw());
}

void SaleLineEditor::lookUpVat()
{
    auto& nds = m_store.open<store::NDS>();
    vat = store::storedVatRate(nds, line().UNIT[5]).value_or(m_defaultVat);
}

void SaleLineEditor::open(LineAction action)
{
    m_action = action;
    auto& lines = m_store.open<store::DECRASE>();
    m_store.open<store::DDECRASE>();
    // The buffer is cleared before the header is copied so that no field of a previous line
    // carries over; resetting m_opened makes save pass null to Posting and openedOnRow return
    // false.
    if (action == LineAction::Insert) {
        lines.clearBuffer();
        takeHeader();
        line().TIME = runtime::clockNow();
        m_opened.reset();
    } else {
        // The copy is taken before any edit; it is the opened quantity of the stock movement and
        // the row openedOnRow compares against.
        m_opened = lines.rec();
    }
    const store::DECRASE& l = line();
    // CALC_UNIT is kept in hundredths: 250 gives 2.5 pieces per package.
    packSize = l.CALC_UNIT / 100.0;
    takeUnits();
    stockQuantity = 0;
    auto& stock = m_store.open<store::VINAP>();
    store::VINAP row;
    // An insert starts from an empty line, so only Change and Delete look up a row; when none is
    // found stockQuantity stays 0.
    if (action != LineAction::Insert &&
        findStockRow(stock.file(), l.NAME, l.PRICE_IN, l.PRICE_OUT, row) == platform::isam::NoError)
        stockQuantity = row.CALC;
    // splitQuantity uses packSize and stockQuantity, so it must run after both are set.
    splitQuantity();
    lookUpVat();
}

bool SaleLineEditor::openedOnRow() const
{
    if (!m_opened)
        return false;
    // The comparison is with the current buffer, so once fillFromStock switches the line to
    // another row, the opened quantity stops counting.
    const store::DECRASE& l = m_store.table<store::DECRASE>().rec();
    // The key compares names without regard to letter case; so does this.
    return platform::cp1251::upper(m_opened->NAME.view()) == platform::cp1251::upper(l.NAME.view()) &&
           m_opened->PRICE_IN == l.PRICE_IN && m_opened->PRICE_OUT == l.PRICE_OUT;
}

double SaleLineEditor::available() const
{
    Amount a = exact(stockQuantity);
    // Example: the row holds 7 and the line was opened with 3 on that row, so 10 is available.
    if (openedOnRow())
        a += exact(m_opened->CALC);
    return a.toReal();
}

void SaleLineEditor::splitQuantity()
{
    const double calc = line().CALC;
    const PackagesAndPieces split = splitIntoPackages(calc, packSize);
    places = split.places;
    pieces = split.pieces;
    // With 10 available and a quantity of 4, the remainder is 6.
    remainder = (exact(available()) - exact(calc)).toReal();
}

void SaleLineEditor::fillFromStock(const store::VINAP& row, bool wholesale)
{
    store::DECRASE& l = line();
    l.SKLAD = row.SKLAD.view();
    l.NAME = row.NAME.view();
    l.PRICE_IN = row.PRICE;
    l.PRICE_OUT = row.PRICE1;
    // A package of under one piece, including 0, becomes 100, one piece.
    l.CALC_UNIT = row.CALC_UNIT < 100 ? std::int16_t{100} : row.CALC_UNIT;
    l.UNIT = row.UNIT;
    l.UNIT1 = row.UNIT1;
    l.NUMBER = row.NUMBER;
    l.PRICE = wholesale ? row.CALC1 : row.PRICE1;
    // The header is copied again so that the document, date and buyer follow the header on a line
    // opened for change too.
    takeHeader();
    packSize = l.CALC_UNIT / 100.0;
    stockQuantity = row.CALC;
    takeUnits();
    // This must follow the copy of UNIT above, because the rate is looked up by its character 6.
    lookUpVat();
    splitQuantity();
    acceptQuantity();
}

void SaleLineEditor::acceptPlacesOrPieces()
{
    line().CALC = quantityOf(places, packSize, pieces);
    remainder = (exact(available()) - exact(line().CALC)).toReal();
    acceptQuantity();
}

void SaleLineEditor::acceptRemainder()
{
    // Example: 10 available and a remainder of 6 give a quantity of 4.
    line().CALC = (exact(available()) - exact(remainder)).toReal();
    splitQuantity();
    acceptQuantity();
}

void SaleLineEditor::acceptPackSize()
{
    // Only the package size changes here; the quantity, places and pieces keep their values.
    packSize = cappedPackSize(packSize);
    line().CALC_UNIT = packSizeHundredths(packSize);
}

void SaleLineEditor::acceptQuantity()
{
    store::DECRASE& l = line();
    l.SUMMA = lineSum(l.PRICE, l.CALC);
    if (!m_store.table<store::DDECRASE>().rec().DOCUMENT.empty())
        l.CALC1 = l.CALC;
}

void SaleLineEditor::acceptTypedQuantity()
{
    splitQuantity();
    acceptQuantity();
}

void SaleLineEditor::chooseVat(const store::NDS& rate)
{
    // Index 5 is the sixth character, where the VAT letter is stored.
    line().UNIT[5] = rate.LETTER[0];
    vat = rate.NDS;
}

LineCheck SaleLineEditor::check() const
{
    return m_store.table<store::DECRASE>().rec().NAME.empty() ? LineCheck::NeedsGoods : LineCheck::Ok;
}

int SaleLineEditor::save(StockWarnings& warnings)
{
    store::DECRASE& l = line();
    if (m_action != LineAction::Delete) {
        // A delete skips packing and the sum, so the line is posted as it is in the buffer.
        l.UNIT.assign(packedUnit(unit, l.UNIT[5]));
        l.UNIT1.assign(packedUnit(unit1, l.UNIT1[5]));
        acceptQuantity();
    }
    Posting posting(m_store, warnings);
    // The pointer refers to the editor's own member and is valid for the call.
    return posting.saleLine(m_action, m_opened ? &*m_opened : nullptr);
}

} // namespace zolvar::documents
