#pragma once

// The sale line form's rules without the window: what a stock row chosen copies into the line,
// the sale price by the wholesale option, places × package size + pieces or the quantity that
// must stay in stock, the package size cap, the sum and the papers quantity, the VAT letter,
// the check at OK and the save through the posting engine.

#include "documents/receipt_line_editor.h"
#include "documents/stock_update.h"
#include "store/catalogue.h"

#include <optional>
#include <string>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/**
 * Edits the sale line in the store's DECRASE buffer for the header in the DDECRASE buffer.
 * The values that are not stored in the line (package size, places, pieces, the remainder to
 * leave in stock, the stock row's quantity, the VAT rate, the two five-character units) are
 * public members the form's entries are bound to; the accept functions are the rules that run
 * when the matching entry is accepted.
 */
class SaleLineEditor {
public:
    SaleLineEditor(store::DataStore& store, double defaultVat);

    /**
     * Start editing. Insert: a cleared line of the header's document, date and buyer, the clock.
     * Change and Delete: the line in the buffer (the file's current record), remembered as it is
     * now for the stock movement. Then package size, places and pieces from the quantity, the
     * quantity of the line's stock row, the remainder it leaves, the VAT rate of the letter in
     * character 6 of DEC:UNIT (the default rate when no rate has that letter).
     */
    void open(LineAction action);

    /** The stock row chosen: group, name, the two prices that name the row, package size (under
     *  1 piece becomes 1), units, goods id, VAT; the sale price is the retail price, or the row's
     *  wholesale price when `wholesale` is on. */
    void fillFromStock(const store::VINAP& row, bool wholesale);

    /** "Кол-во мест:" or "Кол-во штук:" accepted: DEC:CALC = places × package size + pieces. */
    void acceptPlacesOrPieces();
    /** "Остаток всего:" accepted: DEC:CALC = what the stock row holds without this line − the
     *  remainder; places and pieces recomputed from it. */
    void acceptRemainder();
    /** "Кол-во в упаковке:" accepted: capped at 300, DEC:CALC_UNIT = size × 100 truncated. */
    void acceptPackSize();
    /** "Кол-во всего:" or "Цена продажи": DEC:SUMMA = DEC:PRICE × DEC:CALC exactly, and the papers
     *  quantity DEC:CALC1 = DEC:CALC when the header's supporting document is not blank. */
    void acceptQuantity();
    /** "Кол-во всего:" typed: the sum, and places, pieces and remainder follow the quantity. */
    void acceptTypedQuantity();
    /** A VAT rate picked: its letter into character 6 of DEC:UNIT. */
    void chooseVat(const store::NDS& rate);

    /** NeedsGoods for a blank name; a quantity of 0 is accepted. */
    LineCheck check() const;

    /**
     * Pack the units (five characters of each entry; the VAT letter and the package unit's own
     * character 6 kept), recompute the sum and post the line with its stock movement (Posting).
     * Returns Posting's result: 0 saved, 1 failed (message shown), 2 changed at another
     * station (the buffer re-read; call open(Change) again to go on from it).
     */
    int save(StockWarnings& warnings);

    LineAction action() const { return m_action; }
    store::DECRASE& line();
    const std::optional<store::DECRASE>& opened() const { return m_opened; }

    /** What the stock row holds apart from this line: its quantity, plus the line's opened
     *  quantity when the line was opened on that same row (it has left the row already). */
    double available() const;

    double packSize = 0;      ///< pieces per package, 0.00 to 300.00
    double places = 0;        ///< whole packages
    double pieces = 0;        ///< loose pieces
    double remainder = 0;     ///< "Остаток всего:": what is to stay in stock
    double stockQuantity = 0; ///< "Кол-во(на складе):", VIN:CALC of the row (0 when none)
    double vat = 0;           ///< the rate shown
    std::string unit;         ///< "Ед.изм.", Windows-1251, up to 5 characters
    std::string unit1;        ///< "Ед.изм.мест"

private:
    void splitQuantity();
    void takeUnits();
    void takeHeader();
    void lookUpVat();
    bool openedOnRow() const;

    store::DataStore& m_store;
    double m_defaultVat;
    LineAction m_action = LineAction::Insert;
    std::optional<store::DECRASE> m_opened;
};

} // namespace zolvar::documents
