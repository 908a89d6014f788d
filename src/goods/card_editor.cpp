/*
 * Runs the goods card form's rules on the ASSORT record buffer without a window. open() prepares
 * the buffer for an insert, change or delete, reads the pricing factors and rate into the shared
 * GoodsContext, and snapshots the record. The accept and choose calls change the card or the
 * context as fields are entered, and applyDitto copies values from the CardDitto filled by the
 * last save. save() and cancel() both end in finish(), which runs once per open. finish() records
 * the last goods name and writes the factors back to the profile.
 */
#include "goods/card_editor.h"

#include "goods/pricing.h"
#include "goods/pricing_settings.h"
#include "goods/rates.h"
#include "goods/reference_rules.h"
#include "store/record_writer.h"
#include "store/vat_rates.h"

#include <cstring>

namespace zolvar::goods {

using namespace platform::isam;
using store::ASSORT;
using store::Button;

CardEditor::CardEditor(store::DataStore& store, GoodsContext& ctx, CardDitto& ditto, std::int32_t workDate,
                       double defaultVat)
    : m_store(store), m_ctx(ctx), m_ditto(ditto), m_workDate(workDate), m_defaultVat(defaultVat)
{
}

CardEditor::~CardEditor() = default;

ASSORT& CardEditor::card()
{
    // This is valid only after open() has set m_table, and it is the table's shared buffer rather
    // than a copy.
    return m_table->rec();
}

bool CardEditor::open(Request request, const ASSORT* duplicateSource)
{
    m_request = request;
    m_response = Response::Cancelled;
    m_finished = false;
    m_table = &m_store.open<ASSORT>();
    auto& valuta = m_store.open<store::VALUTA>();
    auto& nds = m_store.open<store::NDS>();
    auto& t = *m_table;

    // A change or delete re-reads the current record into the buffer. If it is gone, message 35 is
    // shown and the form never opens.
    if (request == Request::Change || request == Request::Delete) {
        if (t.file().reget(t.buffer()) != NoError) {
            m_store.saveError(t.file().lastError());
            m_store.message(35, t.label());
            m_finished = true;
            return false;
        }
    } else {
        t.clearBuffer();
    }

    if (request == Request::Delete) {
        // The record is deleted only when the question (message 32) is answered Yes and remove
        // returns 0. Otherwise the response stays Cancelled.
        if (m_store.message(32) == Button::Yes && m_store.remove(t) == 0)
            m_response = Response::Completed;
        finish(m_response);
        return false;
    }

    readFactors(m_store.profile(), m_ctx, kCardFormDefaults);
    // A new card takes the currency letter from the profile defaults, while an existing card takes
    // it from the code letter stored in UNIT3.
    const char letter = request == Request::Insert ? readValutLetter(m_store.profile(), kCardFormDefaults)
                                                   : codeLetter(t.rec().UNIT3);
    lookupRate(valuta, m_ctx, letter, m_workDate);

    if (request == Request::Insert) {
        // A new card holds one piece per package: the count is kept in hundredths.
        t.rec().CALC2 = 100;
        t.rec().CALC3 = 1;
        // The new card's code is reserved through the ASSID key. A reservation result of 0 cancels
        // the insert before the form shows.
        m_numbering.emplace(m_store, t, ASSORT::layout().keyIndex("ASS:KEY_ASSID"));
        if (m_numbering->reserve() == 0) {
            m_numbering.reset();
            finish(Response::Cancelled);
            return false;
        }
        if (duplicateSource) {
            // A duplicate copies every field of the source, then restores the freshly reserved
            // code and clears the purchase price.
            const auto code = t.rec().ASSID;
            t.rec() = *duplicateSource;
            t.rec().ASSID = code;
            t.rec().PRICE = 0;
        }
    }

    vatShown = store::vatRateOf(nds, runtime::vatLetter(t.rec().UNIT2), m_defaultVat);
    showPackCount();
    unit = unitOf(t.rec().UNIT2);
    placesUnit = unitOf(t.rec().UNIT3);
    priceValut = currencyPriceOf(t.rec().PRICE, m_ctx.Curs).value_or(0);

    // The snapshot is taken after all the defaults above, so save() treats only later edits as
    // changes.
    m_original.assign(static_cast<const char*>(t.buffer()),
                      static_cast<const char*>(t.buffer()) + t.layout().structSize);
    return true;
}

void CardEditor::showPackCount()
{
    m_ctx.PackQty = packCountShown(card().CALC2);
}

void CardEditor::acceptPurchasePrice()
{
    if (m_ctx.Markup)
        applyMarkup(card(), m_ctx);
}

void CardEditor::acceptCurrencyPrice()
{
    if (m_ctx.InValuta)
        applyCurrencyPrice(card(), priceValut, m_ctx);
}

void CardEditor::acceptPackCount()
{
    // Storing first and then showing again makes the field show what was really stored.
    card().CALC2 = packCountToStored(m_ctx.PackQty);
    showPackCount();
}

void CardEditor::chooseVat(const store::NDS& vat)
{
    runtime::setVatLetter(card().UNIT2, vat.LETTER[0]);
    vatShown = vat.NDS;
}

void CardEditor::chooseGroup(std::string_view name)
{
    card().GROUP = name;
}

void CardEditor::chooseCurrency(const store::VALUTA& rate)
{
    takeRate(m_ctx, rate);
}

void CardEditor::applyDitto(CardField field)
{
    if (!m_ditto.valid)
        return;
    const ASSORT& d = m_ditto.card;
    ASSORT& c = card();
    switch (field) {
    case CardField::Name: c.NAME = d.NAME; break;
    case CardField::State: c.STATE = d.STATE; break;
    case CardField::Price: c.PRICE = d.PRICE; break;
    case CardField::Price1: c.PRICE1 = d.PRICE1; break;
    case CardField::Price2: c.PRICE2 = d.PRICE2; break;
    case CardField::Code: c.ASSID = d.ASSID; break;
    case CardField::Group: c.GROUP = d.GROUP; break;
    case CardField::PriceValut: priceValut = m_ditto.priceValut; break;
    case CardField::RoundPrice1: m_ctx.RoundPrice1 = m_ditto.roundPrice1; break;
    case CardField::RoundPrice2: m_ctx.RoundPrice2 = m_ditto.roundPrice2; break;
    case CardField::Unit: unit = m_ditto.unit; break;
    case CardField::PlacesUnit: placesUnit = m_ditto.placesUnit; break;
    case CardField::PackQty: m_ctx.PackQty = m_ditto.packQty; break;
    case CardField::CTorg: m_ctx.CTorg = m_ditto.ctorg; break;
    case CardField::COpt: m_ctx.COpt = m_ditto.copt; break;
    case CardField::Round: m_ctx.Round = m_ditto.round; break;
    }
}

bool CardEditor::save()
{
    auto& t = *m_table;
    packUnit(t.rec().UNIT2, unit);
    packUnit(t.rec().UNIT3, placesUnit);

    // The ditto buffer is filled before the write, so it holds these values even when the write
    // fails and the form stays open.
    m_ditto.valid = true;
    m_ditto.card = t.rec();
    m_ditto.priceValut = priceValut;
    m_ditto.roundPrice1 = m_ctx.RoundPrice1;
    m_ditto.roundPrice2 = m_ctx.RoundPrice2;
    m_ditto.unit = unit;
    m_ditto.placesUnit = placesUnit;
    m_ditto.packQty = m_ctx.PackQty;
    m_ditto.ctorg = m_ctx.CTorg;
    m_ditto.copt = m_ctx.COpt;
    m_ditto.round = m_ctx.Round;

    const bool changed = std::memcmp(t.buffer(), m_original.data(), m_original.size()) != 0;
    // An insert is always written. An unchanged change is not written but still completes.
    if (m_request == Request::Insert || changed) {
        store::RecordWriter writer(m_store, t);
        writer.setKeyDescriber(keyDescription);
        m_lastWrite = writer.update();
        if (!m_lastWrite.written())
            return false;
    }
    // keep() makes the reserved code permanent. finish() then drops the Numbering object.
    if (m_numbering)
        m_numbering->keep();
    finish(Response::Completed);
    return true;
}

void CardEditor::cancel()
{
    // The name typed stays the last-used one even though the reserved card goes away.
    const store::ASSORT typed = card();
    if (m_numbering)
        m_numbering->release();
    card() = typed;
    finish(Response::Cancelled);
}

void CardEditor::finish(Response response)
{
    // Only the first call after open() has any effect, so a later save or cancel leaves the
    // response alone.
    if (m_finished)
        return;
    m_finished = true;
    m_response = response;
    m_numbering.reset();
    m_ctx.lastGoodsName = m_table ? m_table->rec().NAME.str() : std::string();
    // A delete leaves the profile's factors untouched, because open() returns before it reads
    // them.
    if (m_request != Request::Delete)
        writeFactors(m_store.profile(), m_ctx);
}

} // namespace zolvar::goods
