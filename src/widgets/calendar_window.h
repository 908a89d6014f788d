#pragma once

// The calendar window that picks a date ("Календарь").

#include <QDialog>

#include <cstdint>
#include <optional>

class QCalendarWidget;

namespace zolvar::widgets {

class CalendarWindow : public QDialog {
    Q_OBJECT
public:
    /** Opens on `day` (a day number; "no date" or a day outside the calendar opens on today). */
    explicit CalendarWindow(std::int32_t day, QWidget* parent = nullptr);

    /** The date picked (double-click, Enter or OK); nullopt when the window was cancelled. */
    std::optional<std::int32_t> picked() const { return m_picked; }
    /** The date highlighted now, as a day number. */
    std::int32_t current() const;
    QCalendarWidget* calendar() const { return m_calendar; }

    void accept() override;

private:
    QCalendarWidget* m_calendar;
    std::optional<std::int32_t> m_picked;
};

/** Run the calendar modally: the date picked, or nothing when it was cancelled. */
std::optional<std::int32_t> pickDate(QWidget* parent, std::int32_t day);

} // namespace zolvar::widgets
