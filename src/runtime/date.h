#pragma once

// Dates and times of day as the tables store them.
//
// A date is a day number: day 4 is 1 January 1801, so day 1 is 29 December 1800, and every
// table, window and settings value counts days the same way. 0 means "no date". Day numbers
// grow by one per calendar day (proleptic Gregorian calendar), so "date + 7" is a week later.
//
// A time of day is a count of hundredths of a second since midnight.

#include <cstdint>

namespace zolvar::runtime {

/** Year, month (1-12) and day (1-31) of a date; all zero for "no date". */
struct Ymd {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const Ymd&, const Ymd&) = default;
};

/** The first representable day (29 December 1800) and the last one (31 December 9999). */
inline constexpr std::int32_t kFirstDate = 1;
std::int32_t lastDate();

/** True for Gregorian leap years (1900 is not one, 2000 is). */
bool isLeapYear(int year);

/** Days in the month (28-31); 0 when the month is outside 1-12. */
int daysInMonth(int year, int month);

/**
 * The day number of a calendar day, or 0 when the day does not exist (month 13, 30 February,
 * day 0) or lies outside 29 December 1800 .. 31 December 9999.
 */
std::int32_t makeDate(int year, int month, int day);

/** Calendar day of a day number; {0, 0, 0} for 0, negatives and numbers past the last day. */
Ymd splitDate(std::int32_t date);

/** Parts of a date; 0 for "no date". */
int yearOf(std::int32_t date);
int monthOf(std::int32_t date);
int dayOf(std::int32_t date);

/** Day of the week, 0 = Sunday .. 6 = Saturday; -1 for "no date". */
int dayOfWeek(std::int32_t date);

/**
 * The date moved by whole months, the day clamped to the target month's length (31 January
 * plus one month is 28 or 29 February). 0 stays 0; a result outside the range gives 0.
 */
std::int32_t addMonths(std::int32_t date, int months);

/** Today's date in local time. */
std::int32_t today();

/** Hundredths of a second per day; a time of day lies in [0, kTicksPerDay). */
inline constexpr std::int32_t kTicksPerDay = 24 * 60 * 60 * 100;

/** A time of day in hundredths of a second; -1 when a part is out of range. */
std::int32_t makeTime(int hours, int minutes, int seconds = 0, int hundredths = 0);

/** The current local time of day in hundredths of a second since midnight. */
std::int32_t clockNow();

/** Parts of a time of day (hours 0-23 ...). Values outside a day are taken modulo a day. */
int hoursOf(std::int32_t time);
int minutesOf(std::int32_t time);
int secondsOf(std::int32_t time);

} // namespace zolvar::runtime
