/*
 * Turns the compiler's build date into the day.month.year form the program shows.
 */
#include "app/product.h"

#include <cstring>

namespace zolvar::app {

std::string buildDateFrom(const char* compilerDate)
{
    // The compiler writes "Mmm dd yyyy" in English, the day blank-padded ("Dec  2 2026").
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string s = compilerDate ? compilerDate : "";
    // A length other than 11, or an unknown month, returns the text as given.
    if (s.size() != 11)
        return s;
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (s.compare(0, 3, kMonths[i]) == 0)
            month = i + 1;
    if (month == 0)
        return s;
    std::string day = s.substr(4, 2);
    // A blank-padded day such as " 2" becomes "02"; the month number is zero-padded the same way,
    // so 3 gives "03".
    if (day[0] == ' ')
        day[0] = '0';
    const std::string mm = (month < 10 ? "0" : "") + std::to_string(month);
    return day + "." + mm + "." + s.substr(7, 4);
}

std::string buildDate()
{
    return buildDateFrom(__DATE__);
}

} // namespace zolvar::app
