#pragma once

// What the goods forms add to plain widgets: entries made from a field of the record layout
// or from a picture, each named by its prompt in messages, over the form keys every form
// shares (widgets::FormKeys: Enter to the next entry and OK from the last, bad input refused
// where it is typed, the ditto key Ctrl+' mapped to the form's own field ids).

#include "platform/record_layout.h"
#include "store/messages.h"
#include "widgets/field_check.h"
#include "widgets/form_keys.h"
#include "widgets/picture_edit.h"
#include "widgets/value_edit.h"

#include <QObject>

#include <functional>
#include <map>
#include <string_view>

class QDialog;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace zolvar::goods::ui {

using widgets::notifyError;
using widgets::ValueEdit;

class FormFields : public QObject {
public:
    FormFields(QDialog* form, store::MessageSink& messages);

    widgets::PictureEdit* field(const platform::RecordLayout& layout, std::string_view name,
                                    std::string_view picture, int dittoId);
    template <class E>
    widgets::PictureEdit* field(const platform::RecordLayout& layout, std::string_view name,
                                    std::string_view picture, E dittoId)
    {
        return field(layout, name, picture, static_cast<int>(dittoId));
    }
    template <class E>
    QLineEdit* text(int maxLength, E dittoId)
    {
        return text(maxLength, static_cast<int>(dittoId));
    }
    QLineEdit* text(int maxLength, int dittoId);
    template <class E>
    ValueEdit* value(std::string_view picture, E dittoId)
    {
        return value(picture, static_cast<int>(dittoId));
    }
    ValueEdit* value(std::string_view picture, int dittoId);
    template <class E>
    void remember(QWidget* widget, E dittoId)
    {
        remember(widget, static_cast<int>(dittoId));
    }
    void remember(QWidget* widget, int dittoId);

    /** Name every entry by the prompt of its row in `layout` (call once the rows are added). */
    void titlesFrom(QFormLayout* layout);
    /** Called with the focused widget's id when the ditto key is pressed. */
    void onDitto(std::function<void(int)> handler) { m_ditto = std::move(handler); }
    /** What Enter in the last entry does (the form's OK). */
    void onOk(std::function<void()> ok) { m_keys->setOk(std::move(ok)); }
    widgets::FormKeys& keys() { return *m_keys; }

    /** Tell the user that an entry does not hold a value of its picture (naming the field and
     *  what it takes; a computed "####" as a value too wide), focus it; false. */
    bool refuse(QWidget* entry);
    /** True when the entry reads (or is not a checked entry); otherwise refuse(). */
    bool check(QWidget* entry);

private:
    QDialog* m_form;
    store::MessageSink& m_messages;
    widgets::FormKeys* m_keys;
    std::map<QObject*, int> m_ids;
    std::map<QObject*, QString> m_titles;
    std::function<void(int)> m_ditto;
};

} // namespace zolvar::goods::ui
