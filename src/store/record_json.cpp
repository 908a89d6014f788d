/*
 * Converts records between a raw fixed-layout buffer and JSON objects keyed by full field name.
 * recordToJson reads every field by its type at its offset and turns clipped Windows-1251 strings
 * into UTF-8. jsonToRecord writes only the fields present in the object and checks each one first:
 * whole numbers within range, day numbers for date fields, package counts, characters that exist
 * in Windows-1251, and field width. It returns the first error text, or an empty string on
 * success. Password fields are masked for dumps, and jsonToRecord refuses a masked value so a dump
 * cannot overwrite real passwords.
 */
#include "store/record_json.h"

#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/fixed_string.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string_view>

namespace zolvar::store {

namespace cp = platform::cp1251;
using platform::FieldDesc;
using platform::FieldType;

namespace {

// memcpy reads a value at any offset of the packed record without an alignment or aliasing
// requirement on T.
template <class T>
T load(const void* buf, std::size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(buf) + offset, sizeof v);
    return v;
}

template <class T>
void storeValue(void* buf, std::size_t offset, T v)
{
    std::memcpy(static_cast<char*>(buf) + offset, &v, sizeof v);
}

// Whole numbers only, within the field's range: a BYTE flag of 300 or a date of 1.5 is a
// mistake in the input, never something to cut silently.
std::string integerInto(const FieldDesc& f, const nlohmann::json& v, long long lo, long long hi, long long& out)
{
    // Large unsigned values are checked before get<long long>, which would otherwise turn
    // 18446744073709551615 into -1 and let it pass a range that includes -1.
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            return std::string(f.name) + ": out of range";
        out = v.get<long long>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // 1.5 fails the floor test. Infinity passes floor but fails isfinite.
        if (d != std::floor(d) || !std::isfinite(d))
            return std::string(f.name) + ": not a whole number";
        // The range is checked in double before the cast, because casting an out-of-range double
        // to long long is undefined.
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
            return std::string(f.name) + ": out of range";
        out = static_cast<long long>(d);
    } else {
        return std::string(f.name) + ": a number expected";
    }
    // This check covers the integer path, where no check has run yet. For example, -1 sent to a
    // BYTE field fails here against lo = 0.
    if (out < lo || out > hi)
        return std::string(f.name) + ": out of range";
    return {};
}

// The date fields: LONG fields holding day numbers, named ...DATE... ("VIN:DATE", "DDE:DATE_RET").
bool isDateField(const FieldDesc& f)
{
    // Only the short name after the prefix is searched, and only LONG fields count. "VIN:DATE" and
    // "DDE:DATE_RET" match; a SHORT field with DATE in its name does not.
    return f.type == FieldType::Long && f.shortName().find("DATE") != std::string_view::npos;
}

// Pieces per package times 100: a package of 300 pieces is the most any window accepts, and a
// negative count would turn every quantity computed from it upside down.
bool isPackageCount(std::string_view name)
{
    return name == "ASS:CALC2" || name == "VIN:CALC_UNIT" || name == "INC:CALC_UNIT" || name == "DEC:CALC_UNIT";
}
constexpr long long kMaxPackageCount = 30000;

// Prints at least four uppercase hex digits, so 0x41 gives "U+0041".
std::string codePoint(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// The text in the stored code page, or what keeps it from fitting: a character Windows-1251
// lacks would otherwise be stored as "?" without a word, and a NUL would end the text early.
// The JSON parser has already refused malformed UTF-8.
std::string toCodePage(const FieldDesc& f, const std::string& utf8, std::string& out)
{
    // Decodes UTF-8 by hand. The lead byte sets the number of continuation bytes (0, 1, 2 or 3),
    // is masked with 0x3F >> extra, and each continuation byte adds six bits. For example, D0 90
    // gives (0x10 << 6) | 0x10 = 0x410.
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        char32_t c = s[i];
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra)
            c &= 0x3F >> extra;
        ++i;
        for (; extra > 0 && i < utf8.size(); --extra, ++i)
            c = (c << 6) | (s[i] & 0x3F);
        const int byte = c == 0 ? -1 : cp::fromUnicode(c);
        if (byte < 0) {
            // Control characters below 0x20 are reported only by code point, without quoting them
            // into the message.
            const std::string shown = c < 0x20 ? std::string() : "\"" + utf8.substr(start, i - start) + "\" ";
            return std::string(f.name) + ": character " + shown + codePoint(c) + " does not exist in Windows-1251";
        }
        out.push_back(static_cast<char>(byte));
    }
    return {};
}

} // namespace

bool isPasswordField(const FieldDesc& f)
{
    // Any String field whose full name begins with the prefix counts, so longer names that start
    // with it are masked too.
    return f.type == FieldType::String && std::string_view(f.name).starts_with("FIR:PASSWORD");
}

void maskPasswords(const platform::RecordLayout& layout, nlohmann::ordered_json& record)
{
    // Only present, non-empty passwords are replaced. An empty password stays "", so the mask
    // appears only where a password exists.
    for (const FieldDesc& f : layout.fields) {
        const std::string name(f.name);
        if (isPasswordField(f) && record.contains(name) && record[name] != "")
            record[name] = kMaskedPassword;
    }
}

nlohmann::ordered_json recordToJson(const platform::RecordLayout& layout, const void* buf)
{
    // Every layout field is included, in layout order, because ordered_json keeps insertion order.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const FieldDesc& f : layout.fields) {
        const std::string name(f.name);
        switch (f.type) {
        case FieldType::Byte: o[name] = load<std::uint8_t>(buf, f.offset); break;
        case FieldType::Short: o[name] = load<std::int16_t>(buf, f.offset); break;
        case FieldType::Long: o[name] = load<std::int32_t>(buf, f.offset); break;
        case FieldType::Real: o[name] = load<double>(buf, f.offset); break;
        case FieldType::String: {
            // The view spans the whole field width. Stored text is blank-padded without a
            // terminator, so clip rather than a NUL ends it.
            const std::string_view raw(static_cast<const char*>(buf) + f.offset, f.width);
            o[name] = cp::toUtf8(runtime::clip(raw));
            break;
        }
        }
    }
    return o;
}

std::string jsonToRecord(const platform::RecordLayout& layout, const nlohmann::json& object, void* buf)
{
    // An empty object succeeds without writing anything. Fields missing from the object keep
    // whatever the buffer already held.
    if (!object.is_object())
        return "a JSON object expected";
    for (const auto& [name, v] : object.items()) {
        // A name without ':' is refused even if fieldIndex finds it, so only full names are
        // accepted.
        const int index = layout.fieldIndex(name);
        if (index < 0 || name.find(':') == std::string::npos)
            return "unknown field " + name;
        const FieldDesc& f = layout.fields[index];
        long long n = 0;
        std::string err;
        switch (f.type) {
        case FieldType::Byte:
            err = integerInto(f, v, 0, 255, n);
            if (err.empty())
                storeValue(buf, f.offset, static_cast<std::uint8_t>(n));
            break;
        case FieldType::Short:
            // Package counts allow 0..30000, and the error gets a hint naming that range.
            if (isPackageCount(f.name))
            {
                err = integerInto(f, v, 0, kMaxPackageCount, n);
                if (!err.empty())
                    err += " (pieces per package x 100: 0.." + std::to_string(kMaxPackageCount) + ")";
            }
            else
                err = integerInto(f, v, std::numeric_limits<std::int16_t>::min(),
                                  std::numeric_limits<std::int16_t>::max(), n);
            if (err.empty())
                storeValue(buf, f.offset, static_cast<std::int16_t>(n));
            break;
        case FieldType::Long:
            err = integerInto(f, v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), n);
            // 0 is "no date"; anything else must be a day the calendar functions can show.
            if (err.empty() && isDateField(f) && n != 0 && (n < runtime::kFirstDate || n > runtime::lastDate()))
                err = name + ": not a date (day numbers run from " + std::to_string(runtime::kFirstDate) + " to " +
                      std::to_string(runtime::lastDate()) + ", 0 = no date)";
            if (err.empty())
                storeValue(buf, f.offset, static_cast<std::int32_t>(n));
            break;
        case FieldType::Real:
            // Any JSON number is accepted, integer or float, with no range check.
            if (!v.is_number())
                err = name + ": a number expected";
            else
                storeValue(buf, f.offset, v.get<double>());
            break;
        case FieldType::String: {
            if (!v.is_string()) {
                err = name + ": a string expected";
                break;
            }
            // A masked dump must not set every password to "***".
            if (isPasswordField(f) && v.get<std::string>() == kMaskedPassword) {
                err = name + ": a masked password; dump with --show-passwords to copy passwords";
                break;
            }
            std::string text;
            // Converting before the width check makes the width count code-page bytes, one per
            // character. Ten Cyrillic letters take 20 UTF-8 bytes but fit a width-10 field.
            err = toCodePage(f, v.get<std::string>(), text);
            if (!err.empty())
                break;
            // Trailing blanks do not count: "AB   " fits a width-2 field, and only its first two
            // bytes are copied.
            if (runtime::clip(text).size() > f.width) {
                err = name + ": longer than " + std::to_string(f.width) + " characters";
                break;
            }
            char* dst = static_cast<char*>(buf) + f.offset;
            // The field is blank-filled first so shorter text ends in padding, the form
            // recordToJson clips away.
            std::memset(dst, ' ', f.width);
            std::memcpy(dst, text.data(), std::min<std::size_t>(text.size(), f.width));
            break;
        }
        }
        // Processing stops at the first error, but fields handled before it have already been
        // written into buf.
        if (!err.empty())
            return err;
    }
    return {};
}

} // namespace zolvar::store
