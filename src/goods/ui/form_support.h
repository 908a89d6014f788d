#pragma once

// What the goods forms add to plain widgets: entries made from a field of the record layout
// or from a picture, the ditto key Ctrl+' mapped to the form's own field ids, Enter moving to
// the next entry, and the notice for an entry that does not read.

#include "goods/ui/value_edit.h"
#include "platform/record_layout.h"
#include "store/messages.h"
#include "widgets/picture_edit.h"

#include <QObject>

#include <functional>
#include <map>
#include <string_view>

class QDialog;
class QLineEdit;
class QWidget;

namespace zolvar::goods::ui {

/** A free-text error through the program's message sink: caption "Ошибка", OK; "|" starts a
 *  new line. (The sink is a message box in the program and a recording in tests.) */
void notifyError(store::MessageSink& messages, const QString& text);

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

    /** Called with the focused widget's id when the ditto key is pressed. */
    void onDitto(std::function<void(int)> handler) { m_ditto = std::move(handler); }

    /** Tell the user that an entry does not hold a value of its picture, focus it; false. */
    bool refuse(QWidget* entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* m_form;
    store::MessageSink& m_messages;
    std::map<QObject*, int> m_ids;
    std::function<void(int)> m_ditto;
};

} // namespace zolvar::goods::ui
