#pragma once

// Filling the placeholder fields of one template line, and cleaning a line for the font it
// is printed in. Both work on Windows-1251 bytes, one byte per character.

#include "templates/template_totals.h"

#include <functional>
#include <string>
#include <string_view>

namespace zolvar::templates {

/** The value of one placeholder as the catalogue gives it. */
struct FieldValue {
    /** Text is placed left-aligned and cut to the field; a value beginning with "@" is a number
     *  ("@" followed by the formatted figure) placed right-aligned. */
    std::string text;
    /** The value is the unknown placeholder's own name (no catalogue entry, no profile value). */
    bool nameEcho = false;
};

/** Computes the value of a placeholder name; the field's width is in totals.FieldWidth. */
using PlaceholderFn = std::function<FieldValue(std::string_view name, TemplateTotals& totals)>;

/** Longest run of "#" that counts toward one field. */
inline constexpr int kMaxHashRun = 161;

/**
 * Replace every placeholder field of `line` by its value.
 *
 * A field is an "@", a name and a run of "#": the name runs from the "@" up to the first "#"
 * after it (trailing blanks removed) and the field is as wide as the name plus the run. An
 * "@" with no "#" after it stays as it is. Text values are left-aligned and cut; numbers are
 * right-aligned, the "@" position becoming a blank and a number wider than the field losing
 * its leading characters. A number narrower than the field is padded on the left; the name of
 * an unknown placeholder (nameEcho) is placed with the offset of 12 instead, so that names of
 * up to 12 characters print as blanks.
 *
 * The search for the next field resumes after the field just filled, so text taken from the
 * data (a client named "a@b #1") is never read as a placeholder.
 */
void fillPlaceholders(std::string& line, TemplateTotals& totals, const PlaceholderFn& value);

/**
 * Clean a template line for the font: with Courier New the frame-drawing characters of the
 * report font (0x8A 0x94 0x92 0xAF 0x95 0x90 0x91 0x89 0xA7) become "-" and 0xA3 0x93 0xA4
 * become "|"; with the report font only 0x90 becomes "|".
 */
void cleanForFont(std::string& line, bool courierNew);

/**
 * A printed line in UTF-8 as the report font shows it: the frame-drawing characters that
 * survive cleaning become Unicode box-drawing characters (0x8A "─", 0x94 "┌", 0x92 "┐",
 * 0xAF "└", 0x95 "┘", 0x91 "┬", 0x89 "┴", 0xA7 "┼", 0xA3 "│", 0x93 "├", 0xA4 "┤"), every other
 * byte is Windows-1251. For the preview and the command line when Courier New is off.
 */
std::string reportFontToUtf8(std::string_view cp1251);

/** The inverse for the template texts written in UTF-8: box-drawing characters become the
 *  report font's bytes, everything else Windows-1251. */
std::string utf8ToReportFont(std::string_view utf8);

} // namespace zolvar::templates
