/*
 * Edits one VINAP stock row in place in the table's record buffer. open() prepares the buffer for
 * an insert, change or delete, and unpack() derives the form's values (VAT shown, package count,
 * units) from the record. The accept, choose and fill methods change fields as the user edits, and
 * save() packs the units back and writes. The byte copy taken in open() lets save() skip writing
 * an unchanged row, and each save() that passes the name-and-group check refreshes the shared
 * ditto buffer. setRowMark rewrites only the mark of the file's current row.
 */
#include "goods/stock_row_editor.h"

#include "goods/pricing.h"
#include "goods/rates.h"
#include "goods/reference_rules.h"
#include "runtime/amount.h"
#include "store/record_writer.h"
#include "store/vat_rates.h"

#include <cstring>

namespace zolvar::goods {

using namespace platform::isam;
using store::Button;
using store::VINAP;

StockRowEditor::StockRowEditor(store::DataStore& store, StockRowDitto& ditto, double defaultVat)
    : m_store(store), m_ditto(ditto), m_defaultVat(defaultVat)
{
}

VINAP& StockRowEditor::row()
{
    return m_table->rec();
}

bool StockRowEditor::open(Request request)
{
    m_request = request;
    m_response = Response::Cancelled;
    // row() and save() dereference m_table, so open() must run before either.
    m_table = &m_store.open<VINAP>();
    auto& t = *m_table;
    if (request == Request::Insert) {
        t.clearBuffer();
    } else if (t.file().reget(t.buffer()) != NoError) {
        m_store.saveError(t.file().lastError());
        m_store.message(35, t.label());
        return false;
    }
    if (request == Request::Delete) {
        // The response becomes Completed only when the user answers Yes to message 32 and remove()
        // returns 0. Either way open() returns false, so no form is shown for a delete.
        if (m_store.message(32) == Button::Yes && m_store.remove(t) == 0)
            m_response = Response::Completed;
        return false;
    }
    unpack();
    // The record's bytes as opened; save() compares the buffer against them to decide whether a
    // change needs a write.
    m_original.assign(static_cast<const char*>(t.buffer()),
                      static_cast<const char*>(t.buffer()) + t.layout().structSize);
    return true;
}

void StockRowEditor::unpack()
{
    auto& nds = m_store.open<store::NDS>();
    vatShown = store::vatRateOf(nds, runtime::vatLetter(row().UNIT), m_defaultVat);
    packQty = packCountShown(row().CALC_UNIT);
    unit = unitOf(row().UNIT);
    placesUnit = unitOf(row().UNIT1);
}

void StockRowEditor::acceptRetailPrice()
{
    // The decimal product, not the binary one: 1.005 x 3 is stored as 3.015, not
    // 3.0149999999999997, so that the sum prints and adds up the way it was computed by hand.
    using runtime::Amount;
    const Amount quantity = Amount::fromReal(row().CALC);
    row().SUMMA = Amount::fromReal(row().PRICE).times(quantity).toReal();
    row().SUMMA1 = Amount::fromReal(row().PRICE1).times(quantity).toReal();
}

void StockRowEditor::acceptQuantity()
{
    // A new quantity recomputes both sums exactly as a new retail price does.
    acceptRetailPrice();
}

void StockRowEditor::acceptPackCount()
{
    row().CALC_UNIT = packCountToStored(packQty);
    // The field is re-read from the stored value, so it shows what was actually kept after
    // packCountToStored.
    packQty = packCountShown(row().CALC_UNIT);
}

void StockRowEditor::fillFromCard(const store::ASSORT& card)
{
    VINAP& r = row();
    r.NAME = card.NAME;
    r.PRICE = card.PRICE;
    r.PRICE1 = card.PRICE1;
    r.CALC1 = card.PRICE2;
    // The card's PRICE2 becomes the wholesale price and CALC2 the package count; the quantity and
    // both sums are left as they were.
    r.CALC_UNIT = card.CALC2;
    r.UNIT = card.UNIT2;
    r.UNIT1 = card.UNIT3;
    r.SKLAD = card.GROUP;
    r.NUMBER = card.ASSID;
    r.DATE = 1; // a row taken from a card starts marked
    unpack();
}

void StockRowEditor::chooseGroup(std::string_view name)
{
    row().SKLAD = name;
}

void StockRowEditor::chooseVat(const store::NDS& vat)
{
    runtime::setVatLetter(row().UNIT, vat.LETTER[0]);
    vatShown = vat.NDS;
}

void StockRowEditor::applyDitto(StockField field)
{
    // Before the first successful save() there is nothing to copy.
    if (!m_ditto.valid)
        return;
    const VINAP& d = m_ditto.row;
    VINAP& r = row();
    switch (field) {
    case StockField::Code: r.NUMBER = d.NUMBER; break;
    case StockField::Mark: r.DATE = d.DATE; break;
    case StockField::Name: r.NAME = d.NAME; break;
    case StockField::Group: r.SKLAD = d.SKLAD; break;
    case StockField::Summa: r.SUMMA = d.SUMMA; break;
    case StockField::Summa1: r.SUMMA1 = d.SUMMA1; break;
    case StockField::Wholesale: r.CALC1 = d.CALC1; break;
    case StockField::Price: r.PRICE = d.PRICE; break;
    case StockField::Price1: r.PRICE1 = d.PRICE1; break;
    case StockField::Quantity: r.CALC = d.CALC; break;
    case StockField::PackQty: packQty = m_ditto.packQty; break;
    case StockField::Unit: unit = m_ditto.unit; break;
    case StockField::PlacesUnit: placesUnit = m_ditto.placesUnit; break;
    }
}

StockSave StockRowEditor::save()
{
    auto& t = *m_table;
    // Only a new row must have a name and a group; a change may be saved with either blank.
    if (m_request == Request::Insert && (t.rec().NAME.empty() || t.rec().SKLAD.empty()))
        return StockSave::NeedsNameAndGroup;
    packUnit(t.rec().UNIT, unit);
    packUnit(t.rec().UNIT1, placesUnit);

    // The ditto is filled before the write, so it holds this row even when the write then fails.
    m_ditto.valid = true;
    m_ditto.row = t.rec();
    m_ditto.packQty = packQty;
    m_ditto.unit = unit;
    m_ditto.placesUnit = placesUnit;

    // This compare runs after packUnit, so an edited unit counts as a change. An insert always
    // writes; an unchanged change closes as Completed without writing.
    const bool changed = std::memcmp(t.buffer(), m_original.data(), m_original.size()) != 0;
    if (m_request == Request::Insert || changed) {
        store::RecordWriter writer(m_store, t);
        writer.setKeyDescriber(keyDescription);
        m_lastWrite = writer.write(m_request == Request::Insert);
        if (!m_lastWrite.written())
            return StockSave::Failed;
    }
    m_response = Response::Completed;
    return StockSave::Saved;
}

void StockRowEditor::cancel()
{
    m_response = Response::Cancelled;
}

int setRowMark(store::DataStore& store, std::int32_t mark)
{
    auto& t = store.open<VINAP>();
    if (t.file().reget(t.buffer()) != NoError) {
        store.saveError(t.file().lastError());
        store.message(35, t.label());
        return 1;
    }
    // A row already carrying this mark is reported as done without a write.
    if (t.rec().DATE == mark)
        return 0;
    t.rec().DATE = mark;
    return store::RecordWriter(store, t).update().written() ? 0 : 1;
}

} // namespace zolvar::goods
