/*
 * Finds fields and keys of a RecordLayout by name. fieldIndex and keyIndex walk their span in
 * order and return the first entry whose full or short name equals the wanted one under ASCII-only
 * case folding, so a short name shared by two entries resolves to the earlier one.
 */
#include "platform/record_layout.h"

namespace zolvar::platform {

bool equalsNoCaseAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only a to z fold, by subtracting 32 ('a' is 97, 'A' is 65); bytes above 127, Cyrillic
        // among them, must match exactly.
        if (x >= 'a' && x <= 'z')
            x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<unsigned char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

namespace {
bool matchesName(std::string_view full, std::string_view shortName, std::string_view wanted)
{
    return equalsNoCaseAscii(full, wanted) || equalsNoCaseAscii(shortName, wanted);
}
} // namespace

int RecordLayout::fieldIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (matchesName(fields[i].name, fields[i].shortName(), name))
            return static_cast<int>(i);
    return -1;
}

int RecordLayout::keyIndex(std::string_view name) const
{
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (matchesName(keys[i].name, keys[i].shortName(), name))
            return static_cast<int>(i);
    return -1;
}

} // namespace zolvar::platform
