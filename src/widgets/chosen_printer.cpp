#include "widgets/chosen_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace zolvar::widgets {

namespace {

QString& chosen()
{
    static QString name;
    return name;
}

} // namespace

void setChosenPrinter(const QString& printerName)
{
    chosen() = printerName;
}

QString chosenPrinter()
{
    return chosen();
}

void applyChosenPrinter(QPrinter& printer)
{
    const QString name = chosen();
    // A queue removed since it was chosen would leave the dialog on nothing: keep the default.
    if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull())
        printer.setPrinterName(name);
}

} // namespace zolvar::widgets
