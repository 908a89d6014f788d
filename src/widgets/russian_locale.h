#pragma once

// The interface is Russian whatever the host's locale: month and day names of the calendar,
// numbers and dates Qt formats itself, and Qt's own texts ("Да", "Нет", "Отмена", the
// context menus of entries). LANG / LC_ALL of the host play no part.

class QApplication;

namespace zolvar::widgets {

/**
 * Makes Russian (Russia) the default locale and loads Qt's Russian translations into the
 * application. Call it once, right after the QApplication is made and before any window: a
 * widget takes the default locale when it is created. A second call does nothing. Returns
 * false when Qt's translations are not installed (Qt's own texts then stay English; the
 * locale is set all the same).
 */
bool installRussian(QApplication& app);

} // namespace zolvar::widgets
