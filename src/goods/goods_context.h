#pragma once

// The program-wide values of the goods side: the group filters, the list kind of the pick
// lists, the pricing settings and flags, the report switches of the stock list, and the
// last-used goods name. One object lives for the whole run; the main window owns it and passes
// it to every goods window and process (nothing reaches it through a global).
//
// Filter expressions stored as text name some of these values ("GLO:Groups", "GLO:Group",
// "GLO:Group_ID", "GLO:Null" ...): registerNames() makes them known to the evaluator at their
// fixed addresses, so the object must not move while compiled expressions use it.

#include "runtime/expr/resolvers.h"
#include "runtime/fixed_string.h"

#include <cstdint>
#include <string>

namespace zolvar::goods {

/** Start value and meaning of every goods value; see the member comments. */
struct GoodsContext {
    // ---- groups and pick lists
    /** `GLO:Groups`: the goods group chosen in the main window's group filter; blank = all. */
    runtime::FixedString<30> Groups{};
    /** `GLO:Group`: the group the stock reports are limited to. Shared with the client side
     *  (client-group filter): whichever list set it last decides its value. */
    runtime::FixedString<30> Group{};
    /** `GLO:Group_ID`: the list kind the generic pick list shows (4 goods groups, 10 price-list
     *  groups ...), set by every caller before it opens the list. */
    std::uint8_t Group_ID = 0;

    // ---- pricing (settings "Other": Valut, CTORG, COPT, ROUND; the rate from VALUTA)
    runtime::FixedString<1> Valut{"$"};     ///< `GLO:Valut`: letter of the purchase currency
    double CTorg = 1.8;                     ///< `GLO:CTorg`: trade markup factor
    double COpt = 1.3;                      ///< `GLO:COpt`: wholesale factor
    double Round = 0.1;                     ///< `GLO:Round`: rounding step of marked-up prices
    double Curs = 0;                        ///< `GLO:Curs`: rate of the current currency
    runtime::FixedString<16> ValName{};     ///< `GLO:ValName`: name of the current currency
    bool InValuta = false;                  ///< `GLO:InValuta`: purchase price entered in currency
    bool Markup = false;                    ///< `GLO:Markup`: retail and wholesale computed from purchase
    bool RoundPrice1 = true;                ///< `GLO:RoundPrice1`: round the retail price (on at start)
    bool RoundPrice2 = false;               ///< `GLO:RoundPrice2`: round the wholesale price
    double PackQty = 0;                     ///< `GLO:PackQty`: package count as shown and edited

    // ---- report switches of the stock list
    bool Minus = false;          ///< `GLO:Minus` "Вкл.минус": include negative quantities
    bool Null = false;           ///< `GLO:Null` "Вкл.нуль": include zero quantities
    bool PriceOpt = true;        ///< "опт.цена": wholesale column in the price list ("Other"/"PRICE_OPT")
    bool DiffPrices = true;      ///< "Разн.цены": leave out repeats with the same rounded prices
    bool OnlyListedGroups = false; ///< "товар только этих ->": only price-list groups (kind 10)
    int StockVariant = 1;        ///< "остатки I/II": 1 or 2

    /** The goods name last highlighted in the catalogue or the stock list (Windows-1251); the
     *  stock list opens positioned on it. */
    std::string lastGoodsName;

    /**
     * Register the GLO: values that filter expressions may name: GLO:Groups, GLO:Group,
     * GLO:Group_ID, GLO:Valut, GLO:CTorg, GLO:COpt, GLO:Round, GLO:Curs, GLO:ValName,
     * GLO:InValuta, GLO:Markup, GLO:RoundPrice1, GLO:RoundPrice2, GLO:PackQty, GLO:Minus,
     * GLO:Null. Names are matched without letter case ("GLO:groups" is GLO:Groups).
     */
    void registerNames(runtime::expr::NamedValues& names) const;
};

} // namespace zolvar::goods
