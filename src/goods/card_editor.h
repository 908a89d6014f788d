#pragma once

// The goods card form "Новый товар" without its window: everything the form does to the
// ASSORT record, the pricing values and the settings, so that every rule can be run and
// tested without a display. The window shows the fields, calls the accept...() functions when
// a field is accepted and save()/cancel() for its buttons.
//
// The card edited is the ASSORT table's record buffer. For a change or a delete the record is
// the file's current record (the list made it current); for an insert the form adds a
// numbered record at once and removes it again when the insert is cancelled.

#include "goods/goods_context.h"
#include "runtime/request.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "store/record_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolvar::goods {

using Request = runtime::Request;
using Response = runtime::Response;

/** The fields of the card form the ditto key works on. */
enum class CardField {
    Name, State, Price, Price1, Price2, Code, Group, PriceValut, RoundPrice1, RoundPrice2,
    Unit, PlacesUnit, PackQty, CTorg, COpt, Round,
};

/** The ditto buffer of the card form: what the last OK saved. Lives for the whole run. */
struct CardDitto {
    bool valid = false;
    store::ASSORT card{};
    double priceValut = 0;
    bool roundPrice1 = false;
    bool roundPrice2 = false;
    std::string unit;       ///< Windows-1251, up to 5 characters
    std::string placesUnit; ///< Windows-1251, up to 5 characters
    double packQty = 0;
    double ctorg = 0;
    double copt = 0;
    double round = 0;
};

class CardEditor {
public:
    /**
     * `workDate` is `GLO:date` (for the rate lookup), `defaultVat` the firm's default VAT rate
     * (shown when the card's VAT letter is unknown). The store, context and ditto buffer must
     * outlive the editor.
     */
    CardEditor(store::DataStore& store, GoodsContext& ctx, CardDitto& ditto, std::int32_t workDate,
               double defaultVat);
    ~CardEditor();

    /**
     * Open the form for a request: open ASSORT, VALUTA and NDS, show the VAT, look up the rate,
     * read the factors (card defaults), show the package count and units, keep a copy of the
     * record. Insert: number and add the new card (filled from `duplicateSource` when "Дубль"
     * started it: all its fields, then the new code and purchase price 0). Delete: ask the
     * standard delete question and delete.
     * Returns true when the form is to be shown; false when it is already over (the insert was
     * cancelled while numbering, the record to change is gone, or a delete request has been
     * answered): response() then tells the outcome.
     */
    bool open(Request request, const store::ASSORT* duplicateSource = nullptr);

    Request request() const { return m_request; }
    Response response() const { return m_response; }
    /** The card being edited (the ASSORT record buffer). */
    store::ASSORT& card();

    // ---- values of the form besides the record (units Windows-1251)
    std::string unit;       ///< "Ед.изм.:", characters 1-5 of ASS:UNIT2
    std::string placesUnit; ///< "Ед.изм.мест:", characters 1-5 of ASS:UNIT3
    double priceValut = 0;  ///< "Цена(валют.)": `LOC:PriceValut`
    double vatShown = 0;    ///< "НДС:"

    // ---- accepting fields
    /** "Цена закупочная" accepted: markup when `GLO:Markup` is on. */
    void acceptPurchasePrice();
    /** "Цена(валют.)" accepted: price from currency when `GLO:InValuta` is on. */
    void acceptCurrencyPrice();
    /** "Кол-во в упаковке" accepted with `GLO:PackQty`: capped at 300, stored x 100; the
     *  shown value becomes what was stored. */
    void acceptPackCount();
    /** A VAT picked in the VAT list. */
    void chooseVat(const store::NDS& vat);
    /** A goods group picked in the goods-group list (LIS:NAME, Windows-1251). */
    void chooseGroup(std::string_view name);
    /** A currency picked in the currency rate list. */
    void chooseCurrency(const store::VALUTA& rate);
    /** The ditto key on a field: copy the last saved value of that field (nothing when no
     *  card has been saved in this run). */
    void applyDitto(CardField field);

    // ---- ending
    /** "&OK": pack the units, fill the ditto buffer, write the card. True when written (the
     *  form closes, response Completed); false when a message was shown and the form stays. */
    bool save();
    /** How the last save()'s write ended (a Duplicate names the key the form goes back to). */
    const store::WriteResult& lastWrite() const { return m_lastWrite; }
    /** "&Отменить": an insert's reserved card is removed. The form closes (Cancelled). */
    void cancel();

private:
    void finish(Response response);
    void showPackCount();

    store::DataStore& m_store;
    GoodsContext& m_ctx;
    CardDitto& m_ditto;
    std::int32_t m_workDate;
    double m_defaultVat;
    store::Table<store::ASSORT>* m_table = nullptr;
    std::optional<store::Numbering> m_numbering;
    Request m_request = Request::None;
    Response m_response = Response::Cancelled;
    std::vector<char> m_original;
    bool m_finished = false;
    store::WriteResult m_lastWrite{store::WriteStatus::Written};
};

} // namespace zolvar::goods
