/*
 * Builds the seven radio buttons in a one-column grid, each with its PageChoice value as id, and
 * puts the two range spin boxes beside "Диапазон". selection() reads the checked id back as a
 * PageChoice and adds the current page and the range. updateRange runs on every toggle, so the
 * spin boxes take input only while Range is checked.
 */
#include "preview/ui/page_choice_box.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace zolvar::preview::ui {

PageChoiceBox::PageChoiceBox(int pageCount, int current, QWidget* parent)
    // The group's title begins with a Latin "C", as the program has always written it.
    : QGroupBox(QStringLiteral("Cтраницы"), parent), m_current(current), m_group(new QButtonGroup(this)),
      m_first(new QSpinBox(this)), m_last(new QSpinBox(this))
{
    setObjectName(QStringLiteral("pageChoice"));
    const std::pair<PageChoice, const char*> choices[] = {
        {PageChoice::All, "Все"},           {PageChoice::Current, "Текущая"},
        {PageChoice::Marked, "Отмеченные"}, {PageChoice::Unmarked, "Не отмеченные"},
        {PageChoice::Range, "Диапазон"},    {PageChoice::Even, "Четные"},
        {PageChoice::Odd, "Нечетные"},
    };
    auto* grid = new QGridLayout(this);
    int row = 0;
    for (const auto& [choice, text] : choices) {
        auto* b = new QRadioButton(QString::fromUtf8(text), this);
        // The id is the enum's value, 1..7, which lets selection() cast checkedId straight back to
        // a PageChoice.
        m_group->addButton(b, static_cast<int>(choice));
        if (choice == PageChoice::Range) {
            auto* range = new QHBoxLayout;
            range->addWidget(b);
            range->addWidget(m_first);
            auto* to = new QLabel(QStringLiteral("по"), this);
            to->setBuddy(m_last);
            range->addWidget(to);
            range->addWidget(m_last);
            range->addStretch();
            grid->addLayout(range, row++, 0);
        } else {
            grid->addWidget(b, row++, 0);
        }
    }
    for (QSpinBox* s : {m_first, m_last}) {
        // A pageCount of 0 still gives the range 1..1.
        s->setRange(1, std::max(1, pageCount));
        // Wide enough for six digits, plus 24 pixels for the arrows.
        s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("999999")) + 24);
    }
    // The range starts as the whole report, 1 to pageCount.
    m_first->setValue(1);
    m_last->setValue(std::max(1, pageCount));
    m_first->setToolTip(QStringLiteral("Печать: начало диапазона печати страниц"));
    m_last->setToolTip(QStringLiteral("Печать: конец диапазона печати страниц"));
    m_first->setStatusTip(m_first->toolTip());
    m_last->setStatusTip(m_last->toolTip());
    // The first may not pass the last: moving one drags the other along.
    connect(m_first, &QSpinBox::valueChanged, this, [this](int v) {
        // Raising m_last fires its own handler, which then finds first no greater than last and
        // changes nothing, so the two handlers never loop.
        if (m_last->value() < v)
            m_last->setValue(v);
    });
    connect(m_last, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_first->value() > v)
            m_first->setValue(v);
    });
    // idToggled fires both for the button switched off and for the one switched on; updateRange
    // reads checkedId each time, so the final state wins.
    connect(m_group, &QButtonGroup::idToggled, this, [this] { updateRange(); });
    // Until this, no button is checked and checkedId is -1, so selection() would give a value
    // outside the seven choices.
    setChoice(PageChoice::All);
}

QRadioButton* PageChoiceBox::button(PageChoice choice) const
{
    return static_cast<QRadioButton*>(m_group->button(static_cast<int>(choice)));
}

void PageChoiceBox::setChoice(PageChoice choice)
{
    button(choice)->setChecked(true);
    updateRange();
}

void PageChoiceBox::updateRange()
{
    const bool range = m_group->checkedId() == static_cast<int>(PageChoice::Range);
    m_first->setEnabled(range);
    m_last->setEnabled(range);
}

PageSelection PageChoiceBox::selection() const
{
    // Fields follow PageSelection's order: choice, current, first, last.
    return {static_cast<PageChoice>(m_group->checkedId()), m_current, m_first->value(), m_last->value()};
}

} // namespace zolvar::preview::ui
