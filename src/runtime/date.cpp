/*
 * Converts between calendar days and the stored day numbers, and between clock parts and
 * hundredths-of-a-second times. Dates go through a civil-day count from 1 January 1970, shifted by
 * kEpochOffset, so that 1 January 1801 is day 4. makeDate and splitDate reject anything outside
 * 1..lastDate() with 0. The other date functions build on these two, and dayOfWeek applies the
 * same range check. The current date and time come from local time.
 */
#include "runtime/date.h"

#include <chrono>
#include <ctime>

namespace zolvar::runtime {

namespace {

// Days from 1 January 1970 for a proleptic Gregorian date (H. Hinnant's civil-day
// algorithm): exact for any year, no tables, no time zone involved.
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March so the leap day falls at the end of the year. January and
    // February belong to the previous year, so 15 February 2024 is counted in year 2023.
    y -= m <= 2;
    // An era is a 400-year cycle. Subtracting 399 from negative years makes the division round
    // down instead of toward zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // This is the day within the March-based year. For 1 March, m+(-3) is 0, giving (0+2)/5 = 0.
    // For 1 February, m+9 is 11, giving 1685/5 = 337, the 337 days from March through January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // A year holds 365 days, plus one every fourth year, minus one every hundredth. The 400th year
    // cannot occur within 0..399.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 shifts the count so that 1 January 1970 is day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

constexpr Ymd civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removing the leap days of the era before dividing by 365 gives the year of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March = 0, so mp 10 and 11 are January and February. Those months
    // belong to the next calendar year, hence the +1 below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Ymd{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Day number 4 is 1 January 1801.
constexpr std::int64_t kEpochOffset = daysFromCivil(1801, 1, 1) - 4;
// This is the largest valid day number, the one splitDate and dayOfWeek still accept.
constexpr std::int32_t kLastDate = static_cast<std::int32_t>(daysFromCivil(9999, 12, 31) - kEpochOffset);

// This proves day 1 is 29 December 1800, three days before day 4 (1 January 1801).
static_assert(daysFromCivil(1800, 12, 29) - kEpochOffset == 1);

std::tm localNow()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's tm instead of a shared static buffer.
    localtime_r(&t, &tm);
    return tm;
}

} // namespace

std::int32_t lastDate()
{
    return kLastDate;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year))
        return 29;
    return kDays[month - 1];
}

std::int32_t makeDate(int year, int month, int day)
{
    // Letting year 1800 through admits 29-31 December 1800. Earlier 1800 days then fail the n <
    // kFirstDate test. An invalid month makes daysInMonth return 0, which rejects every day.
    if (year < 1800 || year > 9999 || day < 1 || day > daysInMonth(year, month))
        return 0;
    const std::int64_t n = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset;
    if (n < kFirstDate)
        return 0;
    return static_cast<std::int32_t>(n);
}

Ymd splitDate(std::int32_t date)
{
    if (date < kFirstDate || date > kLastDate)
        return {};
    return civilFromDays(date + kEpochOffset);
}

int yearOf(std::int32_t date)
{
    return splitDate(date).year;
}

int monthOf(std::int32_t date)
{
    return splitDate(date).month;
}

int dayOf(std::int32_t date)
{
    return splitDate(date).day;
}

int dayOfWeek(std::int32_t date)
{
    if (date < kFirstDate || date > kLastDate)
        return -1;
    // 1 January 1970 (day 0 of the civil count) was a Thursday.
    const std::int64_t days = date + kEpochOffset;
    // Civil day 0 is a Thursday, hence +4. The +7 keeps the result in 0..6 for dates before 1970,
    // where % 7 is negative. For example, 1 January 1970 gives (0+7+4)%7 = 4.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

std::int32_t addMonths(std::int32_t date, int months)
{
    const Ymd ymd = splitDate(date);
    if (ymd.year == 0)
        return 0;
    // Months are counted from year 0. For 31 January 2024 plus one month, the index 2024*12+0+1
    // gives February 2024, and the day is clamped to 29.
    const std::int64_t index = static_cast<std::int64_t>(ymd.year) * 12 + (ymd.month - 1) + months;
    if (index < 0)
        return 0;
    const int year = static_cast<int>(index / 12);
    const int month = static_cast<int>(index % 12) + 1;
    const int dim = daysInMonth(year, month);
    return makeDate(year, month, ymd.day < dim ? ymd.day : dim);
}

std::int32_t today()
{
    const std::tm tm = localNow();
    // tm_year counts from 1900 and tm_mon from 0.
    return makeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::int32_t makeTime(int hours, int minutes, int seconds, int hundredths)
{
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59
        || hundredths < 0 || hundredths > 99)
        return -1;
    return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
}

std::int32_t clockNow()
{
    using namespace std::chrono;
    const std::tm tm = localNow();
    // The hundredths come from the system clock; the rest from local time so that a
    // daylight-saving change is honoured.
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
    // tm_sec may be 60 during a leap second, which makeTime would reject with -1.
    const int secs = tm.tm_sec > 59 ? 59 : tm.tm_sec; // leap second
    return makeTime(tm.tm_hour, tm.tm_min, secs, static_cast<int>(ms / 10));
}

namespace {
std::int32_t normaliseTime(std::int32_t time)
{
    // The % operator keeps the sign of the dividend. A time of -1 stays -1 and becomes
    // kTicksPerDay-1, which is 23:59:59.99.
    std::int32_t t = time % kTicksPerDay;
    return t < 0 ? t + kTicksPerDay : t;
}
} // namespace

int hoursOf(std::int32_t time)
{
    // An hour is 360000 hundredths and a minute is 6000.
    return normaliseTime(time) / 360000;
}

int minutesOf(std::int32_t time)
{
    return normaliseTime(time) / 6000 % 60;
}

int secondsOf(std::int32_t time)
{
    return normaliseTime(time) / 100 % 60;
}

} // namespace zolvar::runtime
