#pragma once

// The user preferences kept inside the firm record, one character each in FIR:STRINGV8, and
// the price and quantity pictures built from the precision settings.

#include "runtime/fixed_string.h"

#include <string>
#include <string_view>

namespace zolvar::app {

/** The seven flags of FIR:STRINGV8. The first three are "1" or blank, the other four digits. */
struct FirmFlags {
    bool extraFilter = false; ///< position 1: "Доп.фильтр"
    bool marks = false;       ///< position 2: "Метка"
    bool units = false;       ///< position 3: "Ед.изм."
    bool mouseWheel = false;  ///< position 4: "Мышь"
    bool smallScreen = false; ///< position 5: "640x480"
    bool courierFont = false; ///< position 6: "Шрифт"
    bool boldFont = false;    ///< position 7: "Жирный"
    friend bool operator==(const FirmFlags&, const FirmFlags&) = default;
};

/** The flags as stored; a missing, blank or other character counts as off. */
FirmFlags decodeFirmFlags(std::string_view stringv8);

/** Write the flags into positions 1 to 7 of the field, keeping positions 8 to 20. Positions
 *  1 to 3 hold "1" or a blank, positions 4 to 7 "1" or "0". */
void encodeFirmFlags(runtime::FixedString<20>& stringv8, const FirmFlags& flags);

/** "@n-_" + total + "." + decimals ("@n-_12.2"), cut to 10 characters. */
std::string numberPicture(int totalDigits, int decimals);

} // namespace zolvar::app
