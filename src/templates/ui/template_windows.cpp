/*
 * Builds the window that picks the template a kind of document prints with, and the run that turns
 * the prepared report lines into a previewed report. ChooseTemplate opens the TEMPLST table and
 * registers a local DOCTYP holding the kind's list type, which both tab filters compare TEM1:TYPE
 * against. One form callback serves the list's insert, change and delete requests through the
 * template file helpers and shows their errors. A record chosen when the list closes is remembered
 * under its kind and returned. PrintReportLines drives a ReportLinesPass inside a progress window
 * and opens the preview unless the run was cancelled.
 */
#include "templates/ui/template_windows.h"

#include "platform/codepage.h"
#include "runtime/fixed_string.h"
#include "store/data_store.h"
#include "templates/report_lines.h"
#include "templates/template_editor.h"
#include "templates/template_files.h"
#include "templates/template_list.h"
#include "widgets/list_window.h"
#include "widgets/progress_window.h"
#include "widgets/report_viewer.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zolvar::templates::ui {

using runtime::Request;
using runtime::Response;
namespace cp1251 = platform::cp1251;

namespace {

// Every failing TemplateChange in the form callback comes here before the callback returns
// Cancelled: one OK button and an exclamation icon, through the store's message sink.
void showError(store::DataStore& store, const std::string& text)
{
    store::Message m;
    m.text = text;
    m.caption = "Ошибка";
    m.buttons = {store::Button::Ok};
    m.icon = store::Icon::Exclamation;
    store.messages().show(m);
}

} // namespace

std::optional<store::TEMPLST> ChooseTemplate(store::DataStore& store, std::string_view kind, QWidget* parent,
                                             const std::vector<std::filesystem::path>& programDirs)
{
    auto& t = store.open<store::TEMPLST>();
    // Declared before the list so it outlives it, since the list keeps its address as the local
    // DOCTYP.
    runtime::FixedString<8> docType;
    docType.assign(templateListType(kind));

    widgets::ListWindow list(store, t, parent);
    list.setObjectName(QStringLiteral("ChooseTemplate"));
    list.setWindowTitle(QStringLiteral("Выбор документа для печати"));
    list.setColumns({{"Название", "TEM1:NAME", "s60", {}, false}});
    list.locals().add("DOCTYP", &docType);
    // A template counts as chosen when its label clips to empty; "Все" drops that test. Both tabs
    // go in TEM1:KEY_DOC order.
    list.addTab({"Выбранные", {}, "TEM1:KEY_DOC", {},
                 "CLIP(TEM1:Label) = '' AND TEM1:TYPE = DOCTYP", {}});
    list.addTab({"Все", {}, "TEM1:KEY_DOC", {}, "TEM1:TYPE = DOCTYP", {}});
    list.setRequest(Request::Select);
    list.deleteButton()->setText(QStringLiteral("&Удалить"));

    // Any request other than Insert, Change or Delete falls through to Cancelled at the end.
    list.setForm([&](Request r) {
        if (r == Request::Insert) {
            // The copy is of the highlighted template; the list handed over a cleared buffer.
            if (!list.currentToBuffer())
                return Response::Cancelled;
            // Copied by value, because the buffer is cleared further down and TYPE is needed again
            // after that.
            const store::TEMPLST source = t.rec();
            const TemplateChange c = copyTemplate(store, source.TYPE.view(), source.NUMBER);
            if (!c.ok) {
                showError(store, c.error);
                return Response::Cancelled;
            }
            EditTemplate(store, source.TYPE.view(), c.number, programDirs);
            RebuildTemplateList(store, "Update");
            // The buffer is rebuilt from TYPE and the new number and read by KEY_DOC, so the
            // record the list holds afterwards is the copy just made.
            t.clearBuffer();
            t.rec().TYPE = source.TYPE;
            t.rec().NUMBER = static_cast<std::int16_t>(c.number);
            t.file().get(t.layout().keyIndex("KEY_DOC"), t.buffer());
            return Response::Completed;
        }
        // Taken before the dialog runs, so the calls below use the record that was highlighted
        // when the request arrived.
        const store::TEMPLST current = t.rec();
        if (r == Request::Change) {
            // The title line of the file, and whether the template is one of the "Выбранные":
            // a shop keeps a dozen invoices and prints with two of them.
            QDialog ask(&list);
            ask.setObjectName(QStringLiteral("TemplateTitle"));
            ask.setWindowTitle(QStringLiteral("Название документа"));
            auto* title = new QLineEdit(QString::fromStdString(cp1251::toUtf8(current.NAME.view())).trimmed(), &ask);
            title->setObjectName(QStringLiteral("title"));
            title->setMaxLength(120);
            auto* chosenBox = new QCheckBox(QStringLiteral("Показывать в списке \"Выбранные\""), &ask);
            chosenBox->setObjectName(QStringLiteral("chosen"));
            // Ticked when LABEL is all blanks, the same test as the "Выбранные" filter.
            chosenBox->setChecked(current.LABEL.view().find_first_not_of(' ') == std::string_view::npos);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
            buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
            buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Отменить"));
            QObject::connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
            QObject::connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
            auto* layout = new QFormLayout(&ask);
            layout->addRow(QStringLiteral("Название:"), title);
            layout->addRow(chosenBox);
            layout->addRow(buttons);
            if (ask.exec() != QDialog::Accepted)
                return Response::Cancelled;
            // The marking is written only after the retitle succeeds, so the error shown comes
            // from whichever step failed first.
            TemplateChange c =
                retitleTemplate(store, current.TYPE.view(), current.NUMBER, cp1251::fromUtf8(title->text().toStdString()));
            if (c.ok)
                c = setTemplateChosen(store, current.TYPE.view(), current.NUMBER, chosenBox->isChecked());
            if (!c.ok) {
                showError(store, c.error);
                return Response::Cancelled;
            }
            return Response::Completed;
        }
        if (r == Request::Delete) {
            // Only a Yes to message 32 goes on to deletion.
            if (store.message(32) != store::Button::Yes)
                return Response::Cancelled;
            const TemplateChange c = deleteTemplate(store, current.TYPE.view(), current.NUMBER);
            if (!c.ok) {
                showError(store, c.error);
                return Response::Cancelled;
            }
            return Response::Completed;
        }
        return Response::Cancelled;
    });

    list.exec();
    auto chosen = list.chosen<store::TEMPLST>();
    // Closing without a choice leaves chosen empty, and nothing is remembered.
    if (chosen)
        rememberTemplate(store, kind, chosen->NUMBER);
    return chosen;
}

bool PrintReportLines(store::DataStore& store, std::string_view reportName, QWidget* parent)
{
    runtime::Report report;
    ReportLinesPass pass(store, report, reportLinesFormat(store));
    widgets::ProgressWindow w(pass, 100, parent);
    w.setObjectName(QStringLiteral("ReportLinesProgress"));
    w.setTexts(QStringLiteral("Формирование отчета"), QStringLiteral("Формирование отчета"));
    // The text is rebuilt from the pass's live page and record counts each time the window asks
    // for it.
    w.setCounterText([&pass] {
        return QStringLiteral("Страница %1, обработано записей %2").arg(pass.page()).arg(pass.printed());
    });
    w.setFinishedText(QStringLiteral("Обработка завершена"));
    w.exec();
    // A cancelled run returns false without opening the preview.
    if (w.cancelled())
        return false;
    return widgets::showReport(parent, report, QString::fromStdString(cp1251::toUtf8(reportName)));
}

} // namespace zolvar::templates::ui
