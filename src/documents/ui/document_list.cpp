/*
 * These helpers are shared by the receipts and sales lists: number formatting, the template
 * buttons wired to a DocumentTemplate, and the storekeeper's date rule.
 */
#include "documents/ui/document_list.h"

#include "documents/ui/document_session.h"
#include "documents/ui/document_template.h"
#include "runtime/picture.h"
#include "widgets/list_window.h"
#include "widgets/report_viewer.h"

#include <QLabel>
#include <QPushButton>

namespace zolvar::documents::ui {

QString pictureText(double value, std::string_view picture)
{
    // trimmed removes the blanks the picture pads the number with.
    return QString::fromStdString(runtime::formatPicture(value, picture)).trimmed();
}

void addTemplateButtons(widgets::ListWindow& w, DocumentSession& s, DocumentTemplate& tpl, QLabel* nameLabel)
{
    auto button = [&w](const char* text, const char* tip, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), &w);
        b->setToolTip(QString::fromUtf8(tip));
        b->setObjectName(QString::fromUtf8(name));
        // Without this, a push button in a dialog can become the default button that Enter
        // presses.
        b->setAutoDefault(false);
        w.addButton(b);
        return b;
    };
    QPushButton* print = button("&Печать", "напечатать документ", "print");
    QPushButton* editor = button("Редактор", "редактировать выбранный шаблон", "editor");
    QPushButton* choose = button("Документ", "", "chooseTemplate");
    print->setEnabled(widgets::hasReportViewer());
    editor->setVisible(!s.storekeeper);
    nameLabel->setText(tpl.name());
    // With w as the context object, the connection ends when the list is destroyed; tpl and
    // nameLabel are captured by reference and must live at least as long as w.
    QObject::connect(print, &QPushButton::clicked, &w, [&w, &tpl] {
        // The template reads the highlighted header from its table's buffer.
        if (!w.currentToBuffer())
            return;
        // Tabs count from 0 and modes from 1, so the first tab prints in mode 1.
        tpl.print(&w, w.currentTab() + 1);
    });
    QObject::connect(editor, &QPushButton::clicked, &w, [&tpl] { tpl.edit(); });
    QObject::connect(choose, &QPushButton::clicked, &w, [&w, &tpl, nameLabel] {
        // The label changes only when a template was actually chosen.
        if (tpl.choose(&w))
            nameLabel->setText(tpl.name());
    });
}

void moveStorekeeperDate(DocumentSession& s)
{
    // The date only ever moves forward: a working date before the period end becomes the period
    // end.
    if (s.storekeeper && s.workDate < s.periodEnd)
        s.workDate = s.periodEnd;
}

} // namespace zolvar::documents::ui
