/*
 * Works directly on the store's shared INCRASE buffer. open() fills that buffer and the public
 * fields, and the fill and accept methods keep quantity, sum, package size and units in step as
 * entries change. save() packs the units back and hands the buffer to Posting. m_opened, captured
 * by open() for a change or delete, is the line as it was before editing; Posting moves the old
 * quantity out of the stock by it.
 */
#include "documents/receipt_line_editor.h"

#include "documents/line_arithmetic.h"
#include "documents/posting.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "store/vat_rates.h"

namespace zolvar::documents {

ReceiptLineEditor::ReceiptLineEditor(store::DataStore& store, double defaultVat)
    : m_store(store), m_defaultVat(defaultVat)
{
}

store::INCRASE& ReceiptLineEditor::line() { return m_store.table<store::INCRASE>().rec(); }

void ReceiptLineEditor::takeHeader()
{
    const store::IINCRASE& h = m_store.table<store::IINCRASE>().rec();
    store::INCRASE& l = line();
    l.DOCID = h.DOCID;
    l.DATE = h.DATE;
    l.TIME = h.TIME;
    l.PRV_IDX = h.PRV_IDX;
}

void ReceiptLineEditor::takeUnits()
{
    unit = unitEntry(line().UNIT.raw());
    unit1 = unitEntry(line().UNIT1.raw());
}

void ReceiptLineEditor::open(LineAction action)
{
    m_action = action;
    auto& lines = m_store.open<store::INCRASE>();
    if (action == LineAction::Insert) {
        // The buffer is cleared before the header is copied in, so nothing of a previously edited
        // line survives into the new one.
        lines.clearBuffer();
        takeHeader();
        m_opened.reset();
    } else {
        // This is a copy, so later edits in the buffer do not alter what Posting is told the line
        // was.
        m_opened = lines.rec();
    }
    const store::INCRASE& l = line();
    // CALC_UNIT is in hundredths (250 → 2.5 pieces); a cleared insert buffer gives 0, so the whole
    // quantity splits as loose pieces.
    packSize = l.CALC_UNIT / 100.0;
    splitQuantity();
    takeUnits();

    wholesale = 0;
    auto& stock = m_store.open<store::VINAP>();
    store::VINAP row;
    // An insert skips the lookup and keeps wholesale 0 until fillFromCard or fillFromStock sets
    // it.
    if (action != LineAction::Insert &&
        findStockRow(stock.file(), l.NAME, l.PRICE, l.PRICE1, row) == platform::isam::NoError)
        wholesale = row.CALC1;

    auto& nds = m_store.open<store::NDS>();
    vat = store::storedVatRate(nds, l.UNIT[5]).value_or(m_defaultVat);
}

void ReceiptLineEditor::splitQuantity()
{
    const PackagesAndPieces split = splitIntoPackages(line().CALC, packSize);
    places = split.places;
    pieces = split.pieces;
}

void ReceiptLineEditor::acceptTypedQuantity()
{
    // Typed 25 with size 12 gives places 2 and pieces 1, and 2 × 12 + 1 gives back 25.
    splitQuantity();
    acceptQuantity();
}

void ReceiptLineEditor::fillFromCard(const store::ASSORT& card)
{
    store::INCRASE& l = line();
    l.SKLAD = card.GROUP.view();
    takeHeader();
    l.PRICE1 = card.PRICE1;
    l.PRICE = card.PRICE;
    wholesale = card.PRICE2;
    l.NAME = card.NAME.view();
    // CALC2 is in hundredths, so anything under one piece, including 0, becomes 100; fillFromStock
    // replaces only 0.
    l.CALC_UNIT = card.CALC2 < 100 ? std::int16_t{100} : card.CALC2;
    l.UNIT = card.UNIT2;
    l.UNIT1 = card.UNIT3;
    l.NUMBER = card.ASSID;
    packSize = l.CALC_UNIT / 100.0;
    takeUnits();
}

void ReceiptLineEditor::fillFromStock(const store::VINAP& row)
{
    store::INCRASE& l = line();
    l.SKLAD = row.SKLAD.view();
    takeHeader();
    l.PRICE1 = row.PRICE1;
    l.PRICE = row.PRICE;
    wholesale = row.CALC1;
    l.NAME = row.NAME.view();
    l.CALC_UNIT = row.CALC_UNIT == 0 ? std::int16_t{100} : row.CALC_UNIT;
    l.UNIT = row.UNIT;
    l.UNIT1 = row.UNIT1;
    l.NUMBER = row.NUMBER;
    packSize = l.CALC_UNIT / 100.0;
    takeUnits();
}

void ReceiptLineEditor::acceptPlacesOrPieces()
{
    // Places 2, size 12 and pieces 1 give CALC 25.
    line().CALC = quantityOf(places, packSize, pieces);
    acceptQuantity();
}

void ReceiptLineEditor::acceptPackSize()
{
    // The cap comes before the conversion so the hundredths fit CALC_UNIT's int16.
    packSize = cappedPackSize(packSize);
    line().CALC_UNIT = packSizeHundredths(packSize);
}

void ReceiptLineEditor::acceptQuantity()
{
    store::INCRASE& l = line();
    l.SUMMA = lineSum(l.PRICE, l.CALC);
}

void ReceiptLineEditor::chooseVat(const store::NDS& rate)
{
    line().UNIT[5] = rate.LETTER[0];
    vat = rate.NDS;
}

LineCheck ReceiptLineEditor::check() const
{
    const store::INCRASE& l = m_store.table<store::INCRASE>().rec();
    if (l.NAME.empty())
        return LineCheck::NeedsGoods;
    // A zero CALC is accepted only when CALC1 is non-zero.
    if (l.CALC == 0 && l.CALC1 == 0)
        return LineCheck::NeedsQuantity;
    return LineCheck::Ok;
}

int ReceiptLineEditor::save(StockWarnings& warnings)
{
    store::INCRASE& l = line();
    if (m_action != LineAction::Delete) {
        // Each field keeps its current sixth character: the VAT letter from chooseVat for UNIT,
        // and the package unit's own character for UNIT1. A delete skips this so the line is
        // posted as it was read.
        l.UNIT.assign(packedUnit(unit, l.UNIT[5]));
        l.UNIT1.assign(packedUnit(unit1, l.UNIT1[5]));
        acceptQuantity();
    }
    Posting posting(m_store, warnings);
    // m_opened is empty only after open(Insert), so Posting gets nullptr exactly for inserts.
    return posting.receiptLine(m_action, m_opened ? &*m_opened : nullptr, wholesale);
}

} // namespace zolvar::documents
