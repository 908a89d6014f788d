/*
 * Binds a line entry to one field of a raw record image. load() and formatted() read the field's
 * bytes at its offset and show them through the picture. store() parses the text back and writes
 * the field's bytes, and readable() runs store() on a throwaway buffer to test the text. For REAL
 * fields load() also keeps the raw value, which store() writes back unchanged while the text is
 * still the one shown. The field is held by reference, so its FieldDesc must outlive the entry.
 */
#include "widgets/picture_edit.h"

#include "platform/codepage.h"
#include "runtime/fixed_string.h"
#include "widgets/field_check.h"
#include "widgets/keypad_decimal.h"

#include <QFocusEvent>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zolvar::widgets {

using platform::FieldType;

namespace {

std::string defaultPicture(const platform::FieldDesc& f)
{
    switch (f.type) {
    // A text field's picture is as wide as the field, so a width of 20 gives "s20".
    case FieldType::String: return "s" + std::to_string(f.width);
    case FieldType::Byte: return "n3";
    case FieldType::Short: return "n-6";
    case FieldType::Long: return "n-11";
    case FieldType::Real: return "n-_15.2";
    }
    return "s1";
}

} // namespace

PictureEdit::PictureEdit(const platform::FieldDesc& field, std::string_view picture, QWidget* parent)
    : QLineEdit(parent),
      m_field(field),
      m_picture(picture.empty() ? defaultPicture(field) : std::string(picture))
{
    setProperty(kPictureProperty, QString::fromStdString(m_picture.code()));
    // Texts are limited by length, and a String field takes the smaller of its width and the
    // picture's width; other entries are aligned instead, right for Number pictures.
    if (m_picture.kind() == runtime::Picture::Kind::String || field.type == FieldType::String)
        setMaxLength(field.type == FieldType::String ? std::min<int>(field.width, m_picture.width()) : m_picture.width());
    else
        setAlignment(m_picture.kind() == runtime::Picture::Kind::Number ? Qt::AlignRight : Qt::AlignLeft);
}

QString PictureEdit::formatted(const void* record) const
{
    const char* p = static_cast<const char*>(record) + m_field.offset;
    double v = 0;
    switch (m_field.type) {
    case FieldType::String: {
        // Text fields are fixed-width CP1251 bytes, converted to UTF-8 for display.
        const std::string_view raw(p, m_field.width);
        return QString::fromStdString(platform::cp1251::toUtf8(runtime::clip(raw)));
    }
    case FieldType::Byte: v = *reinterpret_cast<const std::uint8_t*>(p); break;
    // memcpy reads the bytes without assuming the offset is aligned for the type.
    case FieldType::Short: { std::int16_t x; std::memcpy(&x, p, 2); v = x; break; }
    case FieldType::Long: { std::int32_t x; std::memcpy(&x, p, 4); v = x; break; }
    case FieldType::Real: std::memcpy(&v, p, 8); break;
    }
    return QString::fromStdString(m_picture.format(v)).trimmed();
}

void PictureEdit::load(const void* record)
{
    m_loadedText = formatted(record);
    // Only REAL fields keep the loaded raw value for store() to write back.
    m_loaded = m_field.type == FieldType::Real;
    if (m_loaded)
        std::memcpy(&m_loadedValue, static_cast<const char*>(record) + m_field.offset, 8);
    setText(m_loadedText);
    setCursorPosition(0);
}

bool PictureEdit::readable() const
{
    // The buffer is just big enough for the field at its offset, so store() can write there
    // without touching a real record.
    std::vector<char> scratch(m_field.offset + m_field.width, 0);
    return store(scratch.data());
}

bool PictureEdit::overflowed() const
{
    const QString t = text().trimmed();
    return !t.isEmpty() && t.count(QLatin1Char('#')) == t.size();
}

QString PictureEdit::takes() const
{
    if (m_field.type == FieldType::String)
        return QStringLiteral("текст до %1 знаков").arg(maxLength());
    return pictureTakes(m_picture);
}

bool PictureEdit::store(void* record) const
{
    char* p = static_cast<char*>(record) + m_field.offset;
    const std::string typed = platform::cp1251::fromUtf8(text().toStdString());
    if (m_field.type == FieldType::String) {
        const std::size_t n = std::min<std::size_t>(typed.size(), m_field.width);
        // The field is filled with spaces and then overwritten by up to width bytes, so a longer
        // text is cut and a shorter one is space-padded; the cut counts CP1251 bytes.
        std::memset(p, ' ', m_field.width);
        std::memcpy(p, typed.data(), n);
        return true;
    }
    // The exact value behind what load() showed, unless it did not fit its picture ("####"):
    // a value too wide for its field is refused at OK, never stored unseen.
    if (m_loaded && text() == m_loadedText && std::isfinite(m_loadedValue) && !overflowed()) {
        std::memcpy(p, &m_loadedValue, 8);
        return true;
    }
    const auto v = m_picture.parse(typed);
    if (!v || !std::isfinite(*v))
        return false;
    // Whole-number types take the nearest integer before the range check: for BYTE, "255.4" stores
    // 255, while "255.5" rounds to 256 and is refused.
    const double r = std::round(*v);
    switch (m_field.type) {
    case FieldType::Byte:
        if (r < 0 || r > 255)
            return false;
        *reinterpret_cast<std::uint8_t*>(p) = static_cast<std::uint8_t>(r);
        return true;
    case FieldType::Short: {
        if (r < -32768 || r > 32767)
            return false;
        const auto x = static_cast<std::int16_t>(r);
        std::memcpy(p, &x, 2);
        return true;
    }
    case FieldType::Long: {
        if (r < -2147483648.0 || r > 2147483647.0)
            return false;
        const auto x = static_cast<std::int32_t>(r);
        std::memcpy(p, &x, 4);
        return true;
    }
    case FieldType::Real:
        // REAL stores the parsed value without rounding.
        std::memcpy(p, &*v, 8);
        return true;
    case FieldType::String:
        break;
    }
    return false;
}

void PictureEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A mouse click keeps the caret where the user clicked, and a read-only entry is never
    // selected.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason && !isReadOnly())
        selectAll();
}

} // namespace zolvar::widgets
