#pragma once

// Small pieces the receipt and sale windows share: the caption by request, buttons with their
// hints, the cursor after a pick list, the keypad "+" that opens the lines, and the client of a
// document (its name, the current client of the PRIVAT buffer).

#include "runtime/request.h"
#include "widgets/list_model.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace zolvar::store {
class DataStore;
class TableBase;
struct PRIVAT;
} // namespace zolvar::store

namespace zolvar::widgets {
class FormWindow;
class ListWindow;
}

namespace zolvar::documents::ui {

/** A Windows-1251 text as a QString. */
QString qs(std::string_view cp1251);

/** "Добавление новых данных", "Редактирование данных" or "Удаление данных". */
QString captionOf(runtime::Request r);
/** The caption of the request as the form's first row (object name "caption"). */
void addCaption(widgets::FormWindow& f, runtime::Request r);

/** A push button with its hint and object name; Enter on it presses it. */
QPushButton* makeButton(QWidget* parent, const char* text, const char* tip, const char* name);

/** A further button under a list, among its own (Enter does not press it: Enter is the list's). */
QPushButton* addListButton(widgets::ListWindow& list, const char* text, const char* tip, const char* name);

/** The column of a document list that shows its client's name: `idOf` gives PRI:NAME_IDX of a
 *  row's record. Names are read once per client and kept in `names`, which the list's totals
 *  clear at every refresh so a renamed client shows under the new name. */
widgets::ListColumn clientNameColumn(store::DataStore& store, QString title,
                                     std::function<std::int16_t(const void* record)> idOf,
                                     std::shared_ptr<std::map<std::int16_t, QString>> names);
/** An empty label under a list, named for the tests. */
QLabel* footerLabel(widgets::ListWindow& list, const char* name);
/** The list period as "01.01.2026 - 31.01.2026" (the list shows it without a prompt). */
QString periodText(std::int32_t begin, std::int32_t end);
/** Ctrl+' on a field entry: that field copied from `last` (the record saved last) into
 *  `buffer`, unless the entry is read-only or disabled. True when `focused` was a field entry. */
bool copyDittoField(QWidget* focused, void* buffer, const void* last);
/** A form left without saving: the record it opened with back into the table's buffer. */
void restoreOpened(const widgets::FormWindow& f, store::TableBase& table);
/** Text and hint of an existing button. */
void setButtonText(QPushButton* b, const char* text, const char* tipText);

/** The cursor into `entry`, its text selected, once the pick list has closed and the form is
 *  active again (activation would put the focus back where it was). */
void focusAfterPick(QWidget* entry);

/** The numeric keypad's "+" anywhere in `form` presses `target` (while it is enabled). */
class KeypadPlus : public QObject {
public:
    KeypadPlus(QWidget& form, QPushButton* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* m_target;
};

/** The client's name by PRI:NAME_IDX (Windows-1251), empty when there is none. The PRIVAT
 *  buffer is left alone. */
std::string clientName(store::DataStore& store, std::int16_t id);

/** The client of that name (PRI:KEY_NAME), nullopt when there is none. The buffer is left alone. */
std::optional<store::PRIVAT> clientByName(store::DataStore& store, std::string_view cp1251Name);

/** The current client (the PRIVAT buffer) as it is in the file: looked up by its name. */
std::optional<store::PRIVAT> currentClient(store::DataStore& store);

/** Makes client `id` the current client (the PRIVAT buffer), as highlighting a document does. */
void makeCurrentClient(store::DataStore& store, std::int16_t id);

} // namespace zolvar::documents::ui
