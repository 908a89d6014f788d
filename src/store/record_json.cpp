#include "store/record_json.h"

#include "platform/codepage.h"
#include "runtime/fixed_string.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zolvar::store {

namespace cp = platform::cp1251;
using platform::FieldDesc;
using platform::FieldType;

namespace {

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
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            return std::string(f.name) + ": out of range";
        out = v.get<long long>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d != std::floor(d) || !std::isfinite(d))
            return std::string(f.name) + ": not a whole number";
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
            return std::string(f.name) + ": out of range";
        out = static_cast<long long>(d);
    } else {
        return std::string(f.name) + ": a number expected";
    }
    if (out < lo || out > hi)
        return std::string(f.name) + ": out of range";
    return {};
}

} // namespace

nlohmann::ordered_json recordToJson(const platform::RecordLayout& layout, const void* buf)
{
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const FieldDesc& f : layout.fields) {
        const std::string name(f.name);
        switch (f.type) {
        case FieldType::Byte: o[name] = load<std::uint8_t>(buf, f.offset); break;
        case FieldType::Short: o[name] = load<std::int16_t>(buf, f.offset); break;
        case FieldType::Long: o[name] = load<std::int32_t>(buf, f.offset); break;
        case FieldType::Real: o[name] = load<double>(buf, f.offset); break;
        case FieldType::String: {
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
    if (!object.is_object())
        return "a JSON object expected";
    for (const auto& [name, v] : object.items()) {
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
            err = integerInto(f, v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), n);
            if (err.empty())
                storeValue(buf, f.offset, static_cast<std::int16_t>(n));
            break;
        case FieldType::Long:
            err = integerInto(f, v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), n);
            if (err.empty())
                storeValue(buf, f.offset, static_cast<std::int32_t>(n));
            break;
        case FieldType::Real:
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
            const std::string text = cp::fromUtf8(v.get<std::string>());
            if (runtime::clip(text).size() > f.width) {
                err = name + ": longer than " + std::to_string(f.width) + " characters";
                break;
            }
            char* dst = static_cast<char*>(buf) + f.offset;
            std::memset(dst, ' ', f.width);
            std::memcpy(dst, text.data(), std::min<std::size_t>(text.size(), f.width));
            break;
        }
        }
        if (!err.empty())
            return err;
    }
    return {};
}

} // namespace zolvar::store
