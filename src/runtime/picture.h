#pragma once

// Pictures: the display and entry formats of numbers, dates, times and texts, written as
// short codes ("@n-_15.2B", "d6", "t1", "s30"). A Picture is compiled once from its code and
// then formats values for lists, forms, reports and templates, and reads back what a user
// typed into an entry that carries it.
//
// Number pictures: "n" [sign "-"] [fill] width [separator decimals] ["B"]
//   fill      "_" blanks (also the default), "0" leading zeros, "*" asterisks
//   separator "." a decimal point, "`" a decimal comma, "v" no separator (implied decimals)
//   "B"       a value that shows as zero is printed as blanks
// The width is the whole formatted text, right-aligned. This program never groups digits.
// A value that does not fit becomes "#" over the whole width; so do NaN and infinities.
// Values are rounded half away from zero on their shortest decimal form (see rounding.h).
// A negative value shows its leading minus whether or not the picture has "-": hiding the
// sign would print a debt as a credit. The "-" is kept in the syntax because every picture
// written for the program carries it where negatives are expected.
//
// Date pictures: "d" ["0"] format [separator] ["B"] with format 1 mm/dd/yy, 2 mm/dd/yyyy,
// 5 dd/mm/yy, 6 dd/mm/yyyy; separator "." "-" "/" "`" (comma) or "_" (blank), "/" by
// default. Day and month are always two digits ("05/01/2004"), so the "0" changes nothing;
// a date of 0 ("no date") or outside the calendar prints as blanks.
//
// Time pictures: "t1" hh:mm and "t4" hh:mm:ss, hours two digits ("09:05"), same separators
// as dates (":" by default). Times are hundredths of a second since midnight; 0 is midnight.
//
// String pictures: "s" width; the text is cut or blank-padded to the width (bytes of the
// program's Windows-1251 text, one byte per character).
//
// Letters are accepted in either case and a leading "@" is optional ("@N2" = "n2").

#include <optional>
#include <string>
#include <string_view>

namespace zolvar::runtime {

class Picture {
public:
    enum class Kind { Number, Date, Time, String };
    enum class Fill { Blank, Zero, Asterisk };

    /** Compiles a picture code; throws std::invalid_argument when the code is not one. */
    explicit Picture(std::string_view code);

    /** Compiles a picture code; nullopt when it is not one (for codes built from settings). */
    static std::optional<Picture> compile(std::string_view code);

    /** The code as given, without a leading "@". */
    const std::string& code() const { return m_code; }
    Kind kind() const { return m_kind; }
    /** Characters of every formatted value. */
    int width() const { return m_width; }
    /** Places after the decimal separator (numbers only; 0 otherwise). */
    int decimals() const { return m_decimals; }
    /**
     * The character the keypad's decimal key should type into an entry with this picture:
     * "," for a decimal-comma picture, "." for every other picture.
     */
    char decimalSeparator() const { return m_separator == ',' ? ',' : '.'; }
    bool hasSign() const { return m_sign; }
    Fill fill() const { return m_fill; }
    bool blankWhenZero() const { return m_blankZero; }

    /**
     * The value formatted to exactly width() characters: a number, a day number (date
     * pictures) or hundredths of a second (time pictures). String pictures show the value's
     * shortest decimal text, cut or padded.
     */
    std::string format(double value) const;

    /**
     * Text for a string picture: cut or blank-padded to the width. For other pictures the
     * text is read with parse() and formatted; text that does not read is cut or padded.
     */
    std::string format(std::string_view text) const;

    /**
     * What a user typed into an entry with this picture, as the value to store; nullopt when
     * it is not a value of the picture.
     * Numbers: surrounding blanks, a leading or trailing minus (or a leading plus), "." or ","
     * as the decimal separator (digits only for "v" pictures mean implied decimals); the
     * result is rounded to the picture's decimals and must fit its width. Empty text is 0.
     * Dates: day, month and year separated by any of ". / - , blank" (month first for d1/d2),
     * a two-digit year in the window from 79 years back to 20 years ahead of today, day and
     * month alone for the current year, or 6/8 digits ddmmyy/ddmmyyyy; empty text is 0 (no
     * date). Times: "9:05", "9.05", "09:05:30", "9" (whole hour), "0905"; empty text is 0.
     * String pictures hold text, not numbers: always nullopt.
     */
    std::optional<double> parse(std::string_view typed) const;

private:
    Picture() = default;
    static bool compileInto(std::string_view code, Picture& out);

    std::string formatNumber(double value) const;
    std::string formatDate(double value) const;
    std::string formatTime(double value) const;
    std::optional<double> parseNumber(std::string_view typed) const;
    std::optional<double> parseDate(std::string_view typed) const;
    std::optional<double> parseTime(std::string_view typed) const;

    std::string m_code;
    Kind m_kind = Kind::Number;
    int m_width = 0;
    int m_decimals = 0;
    char m_separator = '.'; // numbers: '.', ',' or 0 for none; dates and times: the separator
    bool m_sign = false;
    Fill m_fill = Fill::Blank;
    bool m_blankZero = false;
    int m_format = 0;       // dates: 1, 2, 5, 6; times: 1, 4
    bool m_implied = false; // "v": decimals without a separator
};

/** The code formatted with a picture compiled on the spot; handy for one-off texts. */
std::string formatPicture(double value, std::string_view code);

/** The entry picture of a precision preference: "@n-_" + total + "." + decimals
 *  ("@n-_12.2"), cut to 10 characters. */
std::string numberPicture(int totalDigits, int decimals);

} // namespace zolvar::runtime
