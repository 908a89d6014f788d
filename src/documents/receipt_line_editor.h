#pragma once

// The receipt line form's rules without the window: what a goods choice copies into the line,
// places × package size + pieces, the package size cap, the purchase sum, the VAT letter, the
// checks at OK and the save through the posting engine.

#include "documents/stock_update.h"
#include "store/catalogue.h"

#include <optional>
#include <string>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/** Why OK refused a line. */
enum class LineCheck { Ok, NeedsGoods, NeedsQuantity };

/**
 * Edits the receipt line in the store's INCRASE buffer for the header in the IINCRASE buffer.
 * The values that are not stored in the line (package size, places, pieces, wholesale price,
 * VAT rate, the two five-character units) are public members the form's entries are bound to;
 * the accept functions are the rules that run when the matching entry is accepted.
 */
class ReceiptLineEditor {
public:
    ReceiptLineEditor(store::DataStore& store, double defaultVat);

    /**
     * Start editing. Insert: a cleared line of the header's document, date, time and supplier.
     * Change and Delete: the line in the buffer (the file's current record), remembered as it
     * is now for the stock movement. Then: package size, places and pieces from the quantity,
     * the wholesale price of the line's stock row (0 when there is none), the VAT rate of the
     * letter in character 6 of INC:UNIT (the default rate when no rate has that letter).
     */
    void open(LineAction action);

    /** The goods card chosen from the catalogue: group, prices, wholesale price, name, package
     *  size (under 1 piece becomes 1), units and goods id; date, time and supplier again from
     *  the header. */
    void fillFromCard(const store::ASSORT& card);
    /** The stock row chosen (a return to the supplier): the same from the row; only a package
     *  size of 0 becomes 1 piece. */
    void fillFromStock(const store::VINAP& row);

    /** "Кол-во мест:" or "Кол-во штук:" accepted: INC:CALC = places × package size + pieces,
     *  then the sum. */
    void acceptPlacesOrPieces();
    /** "Кол-во в упаковке:" accepted: capped at 300, INC:CALC_UNIT = size × 100 truncated. */
    void acceptPackSize();
    /** Any event on the quantity: INC:SUMMA = INC:PRICE × INC:CALC, exactly. */
    void acceptQuantity();
    /** "Кол-во(всего):" typed: the sum, and places and pieces shown as the quantity splits into
     *  packages, so that passing them afterwards keeps the quantity typed. */
    void acceptTypedQuantity();
    /** A VAT rate picked: its letter into character 6 of INC:UNIT. */
    void chooseVat(const store::NDS& rate);

    LineCheck check() const;

    /**
     * Pack the units (five characters of each entry; the VAT letter, the package unit's own
     * character 6), recompute the sum and post the line with its stock movement (Posting).
     * Returns Posting's result: 0 saved, 1 failed (message shown), 2 changed at another
     * station (the buffer re-read; call open(Change) again to go on from it).
     */
    int save(StockWarnings& warnings);

    LineAction action() const { return m_action; }
    store::INCRASE& line();
    const std::optional<store::INCRASE>& opened() const { return m_opened; }

    double packSize = 0;  ///< pieces per package, 0.00 to 300.00
    double places = 0;    ///< whole packages
    double pieces = 0;    ///< loose pieces
    double wholesale = 0; ///< stored in the stock row (VIN:CALC1)
    double vat = 0;       ///< the rate shown
    std::string unit;     ///< "Ед.изм.", Windows-1251, up to 5 characters
    std::string unit1;    ///< "Ед.изм.мест"

private:
    void splitQuantity();
    void takeUnits();
    void takeHeader();

    store::DataStore& m_store;
    double m_defaultVat;
    LineAction m_action = LineAction::Insert;
    std::optional<store::INCRASE> m_opened;
};

} // namespace zolvar::documents
