#pragma once

// The running totals and working values of one template run. Every field starts at zero; the
// placeholders read them and the detail steps add to them. The names are the ones the
// template documentation uses, so a template author can follow what "@-ИСУММ" adds up.

#include <cstdint>

namespace zolvar::templates {

struct TemplateTotals {
    std::int32_t DateArg =
        0; ///< date given to the date-in-words routine; "kassal": first date of the selection
    std::int32_t MonthArg = 0; ///< month number given to the month-name routine
    double DocSum = 0; ///< single sale: sum of the lines; sales register: DDE:SUMMA of the current document
    std::int32_t FieldWidth = 0; ///< width of the placeholder field being filled
    std::int32_t Index = 0;      ///< working index of the copy loops
    double SumNet = 0;           ///< single sale: sum without VAT; registers: the 10 % VAT
    double SumNoVat = 0;         ///< registers: lines with VAT rate 0
    double SumWithVat = 0;       ///< registers: lines with VAT rate 10, 20 or 18
    double SumVat = 0;           ///< single sale: VAT amount; registers: the 10 % lines without VAT
    double Net20 = 0;
    double Net18 = 0;
    double Vat20 = 0;
    double Vat18 = 0;
    double RetailSum = 0;       ///< single receipt: sum of INC:PRICE1 * INC:CALC
    std::int32_t LineCount = 0; ///< detail records printed so far
    double QtyIn = 0;           ///< single receipt: sum of INC:CALC
    double QtyOut = 0;          ///< single sale: sum of DEC:CALC
    double PackFactor = 0;      ///< working value of "@-КМ"/"@+КМ"
    double PerPack = 0;         ///< working value of "@-КУ"/"@+КУ"
    double TotSum = 0;          ///< registers: sum of SUMMA; "kassal": sum of KAS:SUMMA
    double TotNoVat = 0;
    double TotWithVat = 0;
    double TotIn = 0;       ///< "kassal": sum of KAS:SUMMA1
    double TotDiff = 0;     ///< "kassal": TotIn - TotSum
    double TotPaid = 0;     ///< sales register: sum of DDE:SUMMA1
    double TotSalesTax = 0; ///< nothing adds to it: the sales tax is gone, the names stay printable
    double TotVat20 = 0;
    double TotVat18 = 0;
    double TotVat10 = 0;
    double TotNet20 = 0;
    double TotNet18 = 0;
    double TotNet10 = 0;
    double TotSum2 = 0;
    double Balance = 0; ///< "kassal": opening balance plus the printed movements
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
