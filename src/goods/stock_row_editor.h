#pragma once

// The stock row form "Товар на складе" without its window: the sums recomputed from the
// retail price and the quantity, the fill from a goods card, package count, units and VAT, the
// check that a new row has a name and a group, and the ditto buffer.
//
// The row edited is the VINAP table's record buffer. For a change or a delete it is the
// file's current record (the list made it current).

#include "goods/card_editor.h"
#include "store/data_store.h"
#include "store/record_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::goods {

/** The notice for a new row without a name or a group (UTF-8, caption "Ошибка"). */
inline constexpr std::string_view kNameAndGroupNotice = "Нужно обязательно заполнить поля:|группа и наименование товара";

/** The fields of the stock row form the ditto key works on. */
enum class StockField {
    Code, Mark, Name, Group, Summa, Summa1, Wholesale, Price, Price1, Quantity, PackQty, Unit, PlacesUnit,
};

/** The ditto buffer of the stock row form: the last row saved. Lives for the whole run. */
struct StockRowDitto {
    bool valid = false;
    store::VINAP row{};
    double packQty = 0;
    std::string unit;
    std::string placesUnit;
};

/** What "&OK" came to. */
enum class StockSave {
    Saved,             ///< written; the form closes (Completed)
    NeedsNameAndGroup, ///< a new row without name or group: show kNameAndGroupNotice, stay
    Failed,            ///< a file message was shown; stay
};

class StockRowEditor {
public:
    StockRowEditor(store::DataStore& store, StockRowDitto& ditto, double defaultVat);

    /** Open for a request (VINAP and NDS opened): insert starts from an empty row; change and
     *  delete re-read the current record. A delete asks the standard question and deletes, and
     *  open() returns false (response() tells); so it does when the row to change is gone. */
    bool open(Request request);

    Request request() const { return m_request; }
    Response response() const { return m_response; }
    store::VINAP& row();

    // ---- values of the form besides the record
    std::string unit;       ///< characters 1-5 of VIN:UNIT (Windows-1251)
    std::string placesUnit; ///< characters 1-5 of VIN:UNIT1
    double packQty = 0;     ///< "Кол-во в упаковке:"
    double vatShown = 0;    ///< "НДС"

    /** The goods-card button is offered on insert only. */
    bool offersCardFill() const { return m_request == Request::Insert; }

    /** "Цена реализации" or "Кол-во(шт.):" accepted: both sums recomputed. The purchase price
     *  alone recomputes nothing. */
    void acceptRetailPrice();
    void acceptQuantity();
    /** "Кол-во в упаковке:" accepted: capped at 300, stored x 100. */
    void acceptPackCount();
    /** A card picked in the catalogue list: name, prices, package count, units, group and code
     *  copied, the row marked; quantity and sums untouched. */
    void fillFromCard(const store::ASSORT& card);
    void chooseGroup(std::string_view name);
    void chooseVat(const store::NDS& vat);
    void applyDitto(StockField field);

    /** "&OK". */
    StockSave save();
    /** How the last save()'s write ended (a Duplicate names the key the form goes back to). */
    const store::WriteResult& lastWrite() const { return m_lastWrite; }
    /** "&Отменить" / closing the window. */
    void cancel();

private:
    void unpack();

    store::DataStore& m_store;
    StockRowDitto& m_ditto;
    double m_defaultVat;
    store::Table<store::VINAP>* m_table = nullptr;
    Request m_request = Request::None;
    Response m_response = Response::Cancelled;
    store::WriteResult m_lastWrite{store::WriteStatus::Written};
    std::vector<char> m_original;
};

/**
 * Give the current stock row a mark state and save it as the row form would (Ctrl marks the
 * highlighted row, Shift clears it). Nothing is written when the mark is already so. 0 done;
 * otherwise the layer's message has been shown.
 */
int setRowMark(store::DataStore& store, std::int32_t mark);

} // namespace zolvar::goods
