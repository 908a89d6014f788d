#pragma once

// The pieces the receipt line form and the sale line form share: the goods-group filter with
// its pick button, the VAT rate with its pick button, the two unit entries, how they show the
// line editor's values and take them back, and Ctrl+' on a field entry.

#include "documents/stock_update.h"
#include "runtime/request.h"

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zolvar::store {
struct NDS;
}
namespace zolvar::widgets {
class FormWindow;
}

namespace zolvar::documents::ui {

class DocumentSession;

/** The editor's action for a form request. */
LineAction lineAction(runtime::Request r);

/** The shared entries of a line form, each made by its add function at its place in the form. */
struct LineFormParts {
    QLineEdit* groupFilter = nullptr; ///< "Фильтр(группа товара):", shown, picked, not typed
    QPushButton* groupButton = nullptr;
    QLabel* vat = nullptr; ///< "НДС:", the rate of the line's VAT letter
    QPushButton* vatButton = nullptr;
    QLineEdit* unit = nullptr;  ///< "Ед.изм.:", five characters
    QLineEdit* unit1 = nullptr; ///< "Ед.изм.мест:"
};

/** "Фильтр(группа товара):" with its "..." button. */
void addGroupFilter(widgets::FormWindow& f, LineFormParts& parts);
/** "НДС:" with its button ("НДС", hint `tip`). */
void addVatRow(widgets::FormWindow& f, LineFormParts& parts, const char* tip);
/** "Ед.изм.:" and "Ед.изм.мест:", keyboard entries of the form. */
void addUnitEntries(widgets::FormWindow& f, LineFormParts& parts);
/** Units, their prompts and the VAT row are there only when the firm allows units. */
void showUnitsIfAllowed(widgets::FormWindow& f, const LineFormParts& parts, bool allowed);

/** What of a line editor the shared entries show and change. */
struct LineDisplay {
    std::string& unit;  ///< Windows-1251
    std::string& unit1;
    double& vat;
    std::function<void(const store::NDS&)> chooseVat;
};

template <class Editor>
LineDisplay lineDisplayOf(Editor& e)
{
    return {e.unit, e.unit1, e.vat, [&e](const store::NDS& rate) { e.chooseVat(rate); }};
}

/**
 * The form's load and store hooks for the shared entries, and their buttons: the group button
 * picks a group from the groups list (a cancelled pick means every group), the VAT button a
 * rate from the VAT list. Both take the entries' text first and show the record again after.
 */
void bindLineFormParts(widgets::FormWindow& f, DocumentSession& s, const LineFormParts& parts, LineDisplay display);

} // namespace zolvar::documents::ui
