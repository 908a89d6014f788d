#pragma once

// What both engines of the driver do alike with a record image's fields: the owner password's
// hash, STRING fields without their blank padding, UTF-8 from a column back into a blank-padded
// Windows-1251 field, integers of every width, and whether an optional key is blank (then the
// record is not in that key's index, on either engine).

#include "platform/record_layout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zolvar::platform::isam {

/** The owner password as kept in a table's meta data: SHA-256 of salt and password, in hex. */
std::string hashPassword(std::string_view salt, std::string_view password);

/** The length of a STRING field without its trailing blanks. */
std::size_t clippedLength(const char* p, std::size_t width);

/** UTF-8 from a column into a blank-padded Windows-1251 field of `width` bytes, without
 *  allocating: it runs for every text field of every record read. */
void decodeText(char* dst, std::size_t width, const unsigned char* s, std::size_t n);
inline void decodeText(char* dst, std::size_t width, std::string_view s)
{
    decodeText(dst, width, reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

/** An integer field (Byte, Short, Long) of a record image; 0 for other types. */
std::int64_t intField(const FieldDesc& f, const char* p);

/** True when every component of key `k` is blank or zero in `image`. */
bool keyIsBlank(const RecordLayout& layout, int k, const char* image);

} // namespace zolvar::platform::isam
