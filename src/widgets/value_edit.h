#pragma once

// An entry for a value that is not a field of the record (a currency price, a package count,
// a factor): shown and read through a picture like the field entries.

#include "runtime/picture.h"

#include <QLineEdit>
#include <QString>

#include <optional>
#include <string_view>

namespace zolvar::widgets {

/** An entry for a number that is not a field of the record, shown and read through a picture
 *  (FormWindow::addValue declares one). */
class ValueEdit : public QLineEdit {
    Q_OBJECT
public:
    ValueEdit(std::string_view picture, QWidget* parent = nullptr);
    /** Read typed text through a wider picture than the one shown (a package count of 10 000
     *  is read, then held at 300 by the rule, rather than refused for its width). */
    void setReadPicture(std::string_view picture) { m_read.emplace(picture); }
    void setValue(double value);
    const runtime::Picture& picture() const { return m_picture; }
    /** What is typed, or nullopt when it is not a value of the picture. */
    std::optional<double> value() const;
    /** What the entry takes, for messages ("число от 0 до 9999.99"). */
    QString takes() const;

protected:
    /** Entered by keyboard or when its window comes up, the entry's text is selected, so
     *  typing replaces the "0.00" shown instead of being put in front of it. */
    void focusInEvent(QFocusEvent* event) override;

private:
    runtime::Picture m_picture;
    std::optional<runtime::Picture> m_read;
};

} // namespace zolvar::widgets
