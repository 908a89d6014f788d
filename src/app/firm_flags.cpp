/*
 * Converts the seven preference flags to and from the first characters of FIR:STRINGV8, and
 * forwards the picture builder.
 */
#include "app/firm_flags.h"

#include "runtime/picture.h"

namespace zolvar::app {

namespace {

bool on(std::string_view s, std::size_t position)
{
    // Positions start at 1. A field shorter than the position counts as off, and in positions 4 to
    // 7 a "0" is off like any character other than "1".
    return position <= s.size() && s[position - 1] == '1';
}

} // namespace

FirmFlags decodeFirmFlags(std::string_view s)
{
    FirmFlags f;
    f.extraFilter = on(s, 1);
    f.marks = on(s, 2);
    f.units = on(s, 3);
    f.mouseWheel = on(s, 4);
    f.smallScreen = on(s, 5);
    f.courierFont = on(s, 6);
    f.boldFont = on(s, 7);
    return f;
}

void encodeFirmFlags(runtime::FixedString<20>& s, const FirmFlags& f)
{
    s[0] = f.extraFilter ? '1' : ' ';
    s[1] = f.marks ? '1' : ' ';
    s[2] = f.units ? '1' : ' ';
    s[3] = f.mouseWheel ? '1' : '0';
    s[4] = f.smallScreen ? '1' : '0';
    s[5] = f.courierFont ? '1' : '0';
    s[6] = f.boldFont ? '1' : '0';
}

std::string numberPicture(int totalDigits, int decimals)
{
    return runtime::numberPicture(totalDigits, decimals);
}

} // namespace zolvar::app
