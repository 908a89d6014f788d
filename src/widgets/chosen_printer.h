#pragma once

// The printer chosen in the main menu's "Принтер" for the rest of the session: every printer
// dialog of the program (the report preview, the text viewer) starts on it, as the user who
// chose it expects, instead of on the system's default queue.

#include <QString>

class QPrinter;

namespace zolvar::widgets {

/** Remember the printer of a confirmed "Выбери принтер" (empty: the system's default). */
void setChosenPrinter(const QString& printerName);
QString chosenPrinter();

/** Point `printer` at the chosen printer, when one was chosen and it still exists. */
void applyChosenPrinter(QPrinter& printer);

} // namespace zolvar::widgets
