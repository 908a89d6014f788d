/*
 * Converts between the report font's single-byte frame pieces and Unicode box drawing, and fills
 * the "@name###" fields of template lines. fillPlaceholders asks a callback for each field's
 * value, passing the positions it found through TemplateTotals, then pads or clips that value to
 * the field's width. Both conversion directions use the one frame table, so each piece maps the
 * same way either way.
 */
#include "templates/field_filling.h"

#include "platform/codepage.h"
#include "runtime/fixed_string.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zolvar::templates {

namespace {

// The report font's frame pieces and what each one looks like.
constexpr std::array<std::pair<unsigned char, char32_t>, 11> kFramePieces{{
    {0x8A, U'─'},
    {0x94, U'┌'},
    {0x92, U'┐'},
    {0xAF, U'└'},
    {0x95, U'┘'},
    {0x91, U'┬'},
    {0x89, U'┴'},
    {0xA7, U'┼'},
    {0xA3, U'│'},
    {0x93, U'├'},
    {0xA4, U'┤'},
}};

void appendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

void fillPlaceholders(std::string& line, TemplateTotals& t, const PlaceholderFn& value)
{
    std::size_t searchFrom = 0;
    // The positions kept in TemplateTotals are 1-based, e.g. SearchFrom 1 is the line's first
    // character.
    t.SearchFrom = 1;
    while (searchFrom < line.size()) {
        const std::size_t at = line.find('@', searchFrom);
        if (at == std::string::npos)
            return;
        const std::size_t hash = line.find('#', at + 1);
        if (hash == std::string::npos)
            return; // no "#" after this "@", so none after any later one either
        const std::string name(runtime::clip(std::string_view(line).substr(at, hash - at)));
        std::size_t count = 0;
        // The run of '#' is capped at kMaxHashRun; a longer run leaves its remaining '#' in the
        // line after the field.
        while (hash + count < line.size() && line[hash + count] == '#' && count < kMaxHashRun)
            ++count;
        // Example: in "Sum @S###" the '@' is at index 4, and the name "@S" plus three '#' give
        // width 5, so AtPos is 5 and MarkPos 7.
        const std::size_t width = name.size() + count;
        t.AtPos = static_cast<std::int32_t>(at + 1);
        t.FieldWidth = static_cast<std::int32_t>(width);
        t.MarkPos = static_cast<std::int32_t>(hash + 1);

        const FieldValue v = value(name, t);
        std::string field(width, ' ');
        // Text not starting with '@' is left-aligned and cut to the width; a value starting with
        // '@' is placed as a number by Shift.
        if (v.text.empty() || v.text[0] != '@') {
            std::copy_n(v.text.begin(), std::min(width, v.text.size()), field.begin());
        } else {
            const std::string_view number = runtime::clip(v.text);
            const long shift = static_cast<long>(number.size()) - static_cast<long>(width) + 1;
            if (shift >= 1 || v.nameEcho) {
                // The value's characters after the offset fill the field behind the "@"
                // position: a wide number loses its leading characters.
                t.Shift = shift >= 0 ? static_cast<std::int32_t>(shift) : 12;
                // Example: "@123456" in width 5 gives shift 3, so positions 1 to 4 get "3456" and
                // position 0 stays blank; with nameEcho and a negative shift the offset is 12.
                for (std::size_t i = 1; i < width; ++i) {
                    const std::size_t from = static_cast<std::size_t>(t.Shift) + i - 1;
                    if (from < number.size())
                        field[i] = number[from];
                }
            } else {
                // A number narrower than the field ends at the field's last position.
                const std::string_view digits = number.substr(1);
                t.Shift = static_cast<std::int32_t>(shift);
                // Example: "@123" in width 5 gives shift 0, so "123" fills the last three
                // positions, giving "  123".
                std::copy(digits.begin(), digits.end(), field.end() - static_cast<long>(digits.size()));
            }
        }
        line.replace(at, width, field);
        searchFrom = at + width;
        t.SearchFrom = static_cast<std::int32_t>(searchFrom + 1);
    }
}

void cleanForFont(std::string& line, bool courierNew)
{
    for (char& ch : line) {
        const auto c = static_cast<unsigned char>(ch);
        // Without Courier New the report font stays and only byte 0x90 changes; with it, every
        // frame byte listed below becomes '-' or '|'.
        if (!courierNew) {
            if (c == 0x90)
                ch = '|';
            continue;
        }
        switch (c) {
        case 0x8A:
        case 0x94:
        case 0x92:
        case 0xAF:
        case 0x95:
        case 0x90:
        case 0x91:
        case 0x89:
        case 0xA7:
            ch = '-';
            break;
        case 0xA3:
        case 0x93:
        case 0xA4:
            ch = '|';
            break;
        default:
            break;
        }
    }
}

std::string reportFontToUtf8(std::string_view cp1251)
{
    std::string out;
    out.reserve(cp1251.size() + 16);
    for (char ch : cp1251) {
        const auto c = static_cast<unsigned char>(ch);
        // A byte found in the frame table gets its box-drawing character; every other byte is
        // decoded as Windows-1251.
        const auto piece = std::find_if(kFramePieces.begin(), kFramePieces.end(),
                                        [c](const auto& p) { return p.first == c; });
        appendCodePoint(out, piece != kFramePieces.end() ? piece->second : platform::cp1251::toUnicode(c));
    }
    return out;
}

std::string utf8ToReportFont(std::string_view utf8)
{
    // Split the text at the box-drawing characters (three bytes each, E2 94 xx / E2 95 xx) and
    // convert the rest as Windows-1251.
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (static_cast<unsigned char>(utf8[i]) != 0xE2 || i + 2 >= utf8.size())
            continue;
        // The three bytes are decoded as one UTF-8 sequence; one that is not a frame piece stays
        // in the pending run and goes through the Windows-1251 conversion with it.
        const char32_t cp = ((utf8[i] & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
        const auto piece = std::find_if(kFramePieces.begin(), kFramePieces.end(),
                                        [cp](const auto& p) { return p.second == cp; });
        if (piece == kFramePieces.end())
            continue;
        out += platform::cp1251::fromUtf8(utf8.substr(start, i - start));
        out += static_cast<char>(piece->first);
        start = i + 3;
        i += 2;
    }
    out += platform::cp1251::fromUtf8(utf8.substr(start));
    return out;
}

} // namespace zolvar::templates
