#pragma once

// UpdAutoSklad: the one operation through which a document line changes the stock register,
// and the state codes that say how the new stock quantity is found.

#include "platform/isam/isam_file.h"
#include "runtime/amount.h"
#include "runtime/fixed_string.h"
#include "store/catalogue.h"

#include <cstdint>
#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::documents {

/** The warnings of a stock update: the windows beep, tests and tools record them. */
class StockWarnings {
public:
    virtual ~StockWarnings() = default;
    /** Called once per stock row written: times = 2 when its quantity went below zero, 1 when
     *  it is exactly zero. Only for updates that were committed. */
    virtual void beep(int times) = 0;
};

/** Warnings nobody hears (the administrator's tool). */
class SilentWarnings final : public StockWarnings {
public:
    void beep(int) override {}
};

enum class LineAction { Insert, Change, Delete };

/** Whether a document line takes goods into stock (receipt) or out of it (sale). */
enum class Direction { Intake = 1, Issue = -1 };

/** "INSINS", "INSCNG", "CNGINS", "CNGCNG", "DELINS", "DELCNG": the line action followed by the
 *  stock action (INS: no stock row yet, CNG: the row exists). */
std::string_view stateCode(LineAction action, bool rowFound);

/**
 * The new stock quantity S of the state-code table, exactly:
 *
 * | code   | intake (receipt)   | issue (sale)        |
 * |--------|--------------------|---------------------|
 * | INSINS | C                  | −C                  |
 * | INSCNG | V + C              | V − C               |
 * | CNGINS | C − Q              | Q − C               |
 * | CNGCNG | V + C − Q          | V + Q − C           |
 * | DELINS | −C                 | C                   |
 * | DELCNG | V − Q              | V + C               |
 *
 * V the stock row's quantity, C the line's quantity (for a delete: the deleted line's), Q the
 * line's quantity when its form opened (0 for an insert).
 */
runtime::Amount newStockQuantity(Direction direction, LineAction action, bool rowFound, runtime::Amount rowQuantity,
                                 runtime::Amount lineQuantity, runtime::Amount openedQuantity);

/** The stock row of goods `name` at `purchase` and `retail` prices (VIN:KEY_GOOD) into `row`:
 *  NoError, RecordNotFound (`row` then blank), or the read error. */
int findStockRow(platform::isam::IsamFile& stock, const runtime::FixedString<30>& name, double purchase, double retail,
                 store::VINAP& row);

/** What UpdAutoSklad is called with. */
struct StockMovement {
    std::int32_t number = 0;    ///< goods id
    std::int16_t calcUnit = 0;  ///< pieces per package × 100
    runtime::Amount quantity;   ///< the new stock quantity S
    double wholesale = 0;       ///< stored in VIN:CALC1
    double retail = 0;          ///< VIN:PRICE1
    double purchase = 0;        ///< VIN:PRICE
    std::string_view code;      ///< the state code
    runtime::FixedString<25> group;
    runtime::FixedString<30> name;
    runtime::FixedString<6> unit;  ///< with the VAT letter in character 6
    runtime::FixedString<6> unit1;
};

/**
 * Fill the stock row as UpdAutoSklad does. `insert` (INS) starts a new row: goods id, no mark,
 * the two prices and the unit; in change mode (CNG) the row keeps its goods id, mark and
 * prices. In both modes name, group, quantity, units, package size, wholesale price and the two
 * sums (purchase price × S, retail price × S, exact decimal products) are written.
 * Returns the beeps the update calls for: 2 below zero, 1 at zero, else 0.
 */
int fillStockRow(store::VINAP& row, const StockMovement& m, bool insert);

} // namespace zolvar::documents
