#pragma once

// The group "Cтраницы" of the print and save windows: the seven page choices and the range
// fields, which take input only while "Диапазон" is chosen.

#include "preview/page_choice.h"

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;
class QSpinBox;

namespace zolvar::preview::ui {

class PageChoiceBox : public QGroupBox {
    Q_OBJECT
public:
    /** pageCount bounds the range fields; current is the page the choice "Текущая" takes. */
    PageChoiceBox(int pageCount, int current, QWidget* parent = nullptr);

    PageSelection selection() const;
    void setChoice(PageChoice choice);
    QRadioButton* button(PageChoice choice) const;
    QSpinBox* firstField() const { return m_first; }
    QSpinBox* lastField() const { return m_last; }

private:
    void updateRange();

    int m_current;
    QButtonGroup* m_group;
    QSpinBox* m_first;
    QSpinBox* m_last;
};

} // namespace zolvar::preview::ui
