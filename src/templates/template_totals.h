#pragma once

// The running totals and working values of one template run. Every field starts at zero; the
// placeholders read them and the detail steps add to them. The names are the ones the
// template documentation uses, so a template author can follow what "@-ИСУММ" adds up.
// Sums, balances and quantities are exact decimals (runtime::Amount), so a total that lands on
// half a cent prints rounded the way it is written: 0.085 + 0.7 prints 0.79, where the binary
// sum 0.78499999999999992 would print 0.78.

#include "runtime/amount.h"

#include <cstdint>

namespace zolvar::templates {

struct TemplateTotals {
    std::int32_t DateArg =
        0; ///< date given to the date-in-words routine; "kassal": first date of the selection
    std::int32_t MonthArg = 0; ///< month number given to the month-name routine
    /// single sale: sum of the lines; sales register: DDE:SUMMA of the current document
    runtime::Amount DocSum;
    std::int32_t FieldWidth = 0; ///< width of the placeholder field being filled
    std::int32_t Index = 0;      ///< working index of the copy loops
    runtime::Amount SumNet;      ///< single sale: sum without VAT; registers: the 10 % VAT
    runtime::Amount SumNoVat;    ///< registers: lines with VAT rate 0
    runtime::Amount SumWithVat;  ///< registers: lines with VAT rate 10, 20 or 18
    runtime::Amount SumVat;      ///< single sale: VAT amount; registers: the 10 % lines without VAT
    runtime::Amount Net20;
    runtime::Amount Net18;
    runtime::Amount Vat20;
    runtime::Amount Vat18;
    runtime::Amount RetailSum;  ///< single receipt: sum of INC:PRICE1 * INC:CALC
    std::int32_t LineCount = 0; ///< detail records printed so far
    runtime::Amount QtyIn;      ///< single receipt: sum of INC:CALC
    runtime::Amount QtyOut;     ///< single sale: sum of DEC:CALC
    double PackFactor = 0;      ///< working value of "@-КМ"/"@+КМ"
    double PerPack = 0;         ///< working value of "@-КУ"/"@+КУ"
    runtime::Amount TotSum;     ///< registers: sum of SUMMA; "kassal": sum of KAS:SUMMA
    runtime::Amount TotNoVat;
    runtime::Amount TotWithVat;
    runtime::Amount TotIn;       ///< "kassal": sum of KAS:SUMMA1
    runtime::Amount TotDiff;     ///< "kassal": TotIn - TotSum
    runtime::Amount TotPaid;     ///< sales register: sum of DDE:SUMMA1
    runtime::Amount TotSalesTax; ///< nothing adds to it: the sales tax is gone, the names stay printable
    runtime::Amount TotVat20;
    runtime::Amount TotVat18;
    runtime::Amount TotVat10;
    runtime::Amount TotNet20;
    runtime::Amount TotNet18;
    runtime::Amount TotNet10;
    runtime::Amount TotSum2;
    runtime::Amount Balance; ///< "kassal": opening balance plus the printed movements
    std::int32_t MarkPos = 0;
    double CountOut = 0;    ///< "kassal": printed movements with a paid-out amount
    double CountIn = 0;     ///< "kassal": printed movements with a received amount
    std::int32_t Shift = 0; ///< right-alignment offset of the number being placed
    std::int32_t AtPos = 0; ///< position (1-based) of the "@" of the field being filled
    std::int32_t SearchFrom = 0;
    std::int32_t SavedClient = 0;
    std::int32_t SavedDate = 0;
    std::int32_t SavedMonth = 0;
    std::int32_t MonthClient = 0;
    std::int32_t MonthNo = 0;
    double SavedOut = 0;
    double SavedIn = 0;
    std::int32_t SavedPos = 0;
    std::int32_t Steps = 0;     ///< passes of the main loop, limit 10000
    std::int32_t ReadError = 0; ///< receipt register: error code of the last read of the documents
};

} // namespace zolvar::templates
