#pragma once

// The keys every form of the program shares, for forms whose entries are not all fields of
// one record (the goods card, the stock row, the firm form) as much as for FormWindow:
// Enter accepts the focused entry and moves to the next one, and from the last entry it is
// OK; Tab, and a click into another entry, accept the entry too; Ctrl+' is the ditto key. An entry is accepted through its
// check, which refuses bad input where it is typed (see field_check.h): the cursor stays.

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace zolvar::widgets {

class FormKeys : public QObject {
    Q_OBJECT
public:
    /** Keys for the entries of `form`; `ok` is what Enter in the last entry does. */
    FormKeys(QWidget* form, std::function<void()> ok);

    /** An entry, in tab order. `check` runs when the entry is accepted (Enter, Tab); false
     *  keeps the cursor in it (the check has told the user why). */
    void addEntry(QWidget* entry, std::function<bool()> check = {});
    /** What Ctrl+' does in an entry (the focused entry is passed). */
    void onDitto(std::function<void(QWidget*)> ditto) { m_ditto = std::move(ditto); }
    /** What Enter in the last entry does. */
    void setOk(std::function<void()> ok) { m_ok = std::move(ok); }
    /** Remember what the entries hold now (texts, check marks) as the unedited state. */
    void markClean();
    /** True when an entry differs from what markClean() saw: Esc then asks before dropping
     *  the changes. */
    bool edited() const;
    /** Run the check of one entry (true when it has none). */
    bool check(QWidget* entry) const;
    /** The last entry that can take the focus now (visible, enabled, not read-only). */
    QWidget* lastEntry() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isEntry(const QWidget* widget) const;
    void leftByMouse(QWidget* entry);

    struct Entry {
        QWidget* widget;
        std::function<bool()> check;
    };
    QWidget* m_form;
    std::function<void()> m_ok;
    std::function<void(QWidget*)> m_ditto;
    std::vector<Entry> m_entries;
    std::vector<QString> m_clean;
};

} // namespace zolvar::widgets
