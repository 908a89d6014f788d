#pragma once

// An entry bound to one field of a record: it shows the field's value through a picture and
// reads what the user typed back through the same picture.

#include "platform/record_layout.h"
#include "runtime/picture.h"

#include <QLineEdit>

#include <optional>
#include <string_view>

namespace zolvar::widgets {

class PictureEdit : public QLineEdit {
    Q_OBJECT
public:
    /**
     * An entry for `field` (a field of the record layout the form edits) with a picture code;
     * an empty code takes one from the field: the width for texts, whole numbers for BYTE,
     * SHORT and LONG, and two decimals for REAL. Throws std::invalid_argument for a picture
     * code that is not one (a programming error in the window's declaration).
     */
    PictureEdit(const platform::FieldDesc& field, std::string_view picture, QWidget* parent = nullptr);

    const platform::FieldDesc& field() const { return m_field; }
    const runtime::Picture& picture() const { return m_picture; }

    /** Show the field's value from a record image. */
    void load(const void* record);
    /** Write what is typed into a record image. False (and nothing written) when the text
     *  is not a value of the picture. A REAL field whose text is still the one load() showed
     *  gets back the exact value loaded: the picture rounds what is shown, not what is kept
     *  (a retail price of 18.018 shown as "18.02" stays 18.018). */
    bool store(void* record) const;
    /** The text that load() would show for a record image. */
    QString formatted(const void* record) const;

    /** The field's name in messages (its prompt without "&" and ":"). */
    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }
    /** True when what is typed is a value of the picture that the field can hold. */
    bool readable() const;
    /** True when the entry shows a value too wide for its picture ("####"): a value the
     *  program computed, not one the user typed. */
    bool overflowed() const;
    /** What the entry takes, for messages ("число от 0 до 9999.99"). */
    QString takes() const;

protected:
    /** Entered by keyboard or when its window comes up, the entry's text is selected, so
     *  typing replaces the "0.00" shown instead of being put in front of it. */
    void focusInEvent(QFocusEvent* event) override;

private:
    const platform::FieldDesc& m_field;
    runtime::Picture m_picture;
    QString m_loadedText;   ///< the text load() showed
    double m_loadedValue = 0; ///< the REAL value behind it
    bool m_loaded = false;
    QString m_title;
};

} // namespace zolvar::widgets
