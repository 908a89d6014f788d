/*
 * Helpers shared by both engines for fields of a fixed-layout record image: strings are
 * blank-padded Windows-1251, multi-byte numbers are copied out with memcpy so images need no
 * alignment, and a key counts as blank only when every part is empty or zero.
 */
#include "platform/isam/field_codec.h"

#include "platform/codepage.h"

#include <QCryptographicHash>

#include <cstring>

namespace zolvar::platform::isam {

std::string hashPassword(std::string_view salt, std::string_view password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView(salt.data(), static_cast<qsizetype>(salt.size())));
    h.addData(QByteArrayView(password.data(), static_cast<qsizetype>(password.size())));
    // toHex yields lowercase hex, 64 characters for the 32-byte digest.
    return h.result().toHex().toStdString();
}

std::size_t clippedLength(const char* p, std::size_t width)
{
    // An all-blank field clips to 0; "AB  " of width 4 gives 2.
    while (width > 0 && p[width - 1] == ' ')
        --width;
    return width;
}

void decodeText(char* dst, std::size_t width, const unsigned char* s, std::size_t n)
{
    std::size_t out = 0;
    std::size_t i = 0;
    // Stops when the input ends or the field is full, so text longer than width is cut off.
    while (i < n && out < width) {
        if (s[i] < 0x80) // most text is plain ASCII: no call per character
            dst[out++] = static_cast<char>(s[i++]);
        else
            dst[out++] = cp1251::nextFromUtf8(s, n, i);
    }
    if (out < width)
        std::memset(dst + out, ' ', width - out);
}

std::int64_t intField(const FieldDesc& f, const char* p)
{
    switch (f.type) {
    case FieldType::Byte:
        // Byte is unsigned, 0..255; Short and Long are signed and sign-extended to 64 bits.
        return *reinterpret_cast<const std::uint8_t*>(p);
    case FieldType::Short: {
        std::int16_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case FieldType::Long: {
        std::int32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

bool keyIsBlank(const RecordLayout& layout, int k, const char* image)
{
    for (std::uint8_t c : layout.keys[static_cast<std::size_t>(k)].parts()) {
        const FieldDesc& f = layout.fields[c];
        const char* p = image + f.offset;
        if (f.type == FieldType::String) {
            if (clippedLength(p, f.width) != 0)
                return false;
        } else if (f.type == FieldType::Real) {
            double v;
            std::memcpy(&v, p, sizeof v);
            // Both +0.0 and -0.0 compare equal to zero here.
            if (v != 0)
                return false;
        } else if (intField(f, p) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace zolvar::platform::isam
