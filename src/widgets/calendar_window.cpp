/*
 * A modal date picker. The constructor opens on the given day number, or on today. Accept records
 * the highlighted date, and pickDate returns it, or nothing if the window was cancelled.
 */
#include "widgets/calendar_window.h"

#include "runtime/date.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zolvar::widgets {

namespace {

QDate toQDate(std::int32_t day)
{
    const runtime::Ymd d = runtime::splitDate(day);
    // Year 0 counts as no date and gives an invalid QDate, which makes the constructor fall back
    // to today.
    return d.year == 0 ? QDate() : QDate(d.year, d.month, d.day);
}

} // namespace

CalendarWindow::CalendarWindow(std::int32_t day, QWidget* parent)
    : QDialog(parent), m_calendar(new QCalendarWidget(this))
{
    setWindowTitle(QStringLiteral("Календарь"));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(true);
    m_calendar->setMinimumDate(QDate(1801, 1, 1));
    m_calendar->setMaximumDate(QDate(9999, 12, 31));
    const QDate start = toQDate(day);
    m_calendar->setSelectedDate(start.isValid() ? start : toQDate(runtime::today()));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Отменить"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter and double-click on a day both pick it.
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { accept(); });
    m_calendar->setFocus();
}

std::int32_t CalendarWindow::current() const
{
    const QDate d = m_calendar->selectedDate();
    return runtime::makeDate(d.year(), d.month(), d.day());
}

void CalendarWindow::accept()
{
    // This is the only place m_picked is set, so rejecting the window leaves it empty.
    m_picked = current();
    QDialog::accept();
}

std::optional<std::int32_t> pickDate(QWidget* parent, std::int32_t day)
{
    CalendarWindow w(day, parent);
    w.exec();
    return w.picked();
}

} // namespace zolvar::widgets
