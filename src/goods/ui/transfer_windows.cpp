/*
 * Builds the two modal goods-transfer dialogs on Qt: the import window collects ImportSettings and
 * drives a GoodsImport pass, and the export window collects ExportColumns and a file name for
 * exportStock. Each dialog reads its settings from the store's profile when it opens and writes
 * them back after exec() returns, however it was closed. Import runs in steps of
 * kImportLinesPerTick lines, pumping events between steps so the progress label repaints. A
 * finished export goes to the replaceable opener. Text passes between Qt strings and the
 * Windows-1251 strings the core keeps through q and cpOf.
 */
#include "goods/ui/transfer_windows.h"

#include "goods/goods_import.h"
#include "goods/stock_export.h"
#include "goods/ui/reference_windows.h"
#include "platform/codepage.h"
#include "widgets/field_check.h"
#include "widgets/form_keys.h"
#include "widgets/value_edit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zolvar::goods::ui {

namespace cp = platform::cp1251;
using widgets::ValueEdit;

namespace {

// Between steps only non-input events are processed, so the window repaints during a long import
// but takes no clicks or keys.
constexpr int kImportLinesPerTick = 1000;
constexpr std::uint8_t kGoodsGroups = 4;

// Qt-side text from a Windows-1251 string, via UTF-8.
QString q(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(cp1251)); }
// The reverse of q: Qt text back to the Windows-1251 form the profile and core store.
std::string cpOf(const QString& s) { return cp::fromUtf8(s.toStdString()); }

void openWithDesktop(const std::filesystem::path& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

// The opener lives in a function-local static, so it starts as openWithDesktop on first use and is
// shared by every export window; setFileOpener assigns into this same object.
FileOpener& opener()
{
    static FileOpener open = openWithDesktop;
    return open;
}

/** An entry with its "Выбрать" button on one row. */
QWidget* withButton(QWidget* parent, QLineEdit* entry, QPushButton* button)
{
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(entry, 1);
    box->addWidget(button);
    return row;
}

// Auto-default is turned off so the dialog does not treat Enter as a press of this button; Enter
// is left to the form keys.
QPushButton* button(QWidget* parent, const char* text, const char* name, const char* tip = nullptr)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    if (tip)
        b->setToolTip(QString::fromUtf8(tip));
    return b;
}

QLineEdit* textEntry(QWidget* parent, int maxLength, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    e->setObjectName(QString::fromUtf8(name));
    return e;
}

ValueEdit* valueEntry(QWidget* parent, const char* picture, const char* name, double value)
{
    auto* e = new ValueEdit(picture, parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setValue(value);
    return e;
}

/** True when the entry reads; otherwise it is refused where it was typed, naming the field. */
bool checkValue(store::MessageSink& messages, ValueEdit* e, const char* title)
{
    // An entry whose value() is empty is handed to widgets::refuse with the field title and the
    // entry's takes(); refuse's result becomes this check's answer.
    return e->value() ? true : widgets::refuse(messages, e, QString::fromUtf8(title), e->takes());
}

// Only an Ok button is offered, so the caller does not look at any answer.
void show(store::DataStore& store, const std::string& caption, const std::string& text, bool error)
{
    store::Message m;
    m.caption = caption;
    m.text = text;
    m.buttons = {store::Button::Ok};
    m.icon = error ? store::Icon::Exclamation : store::Icon::Info;
    store.messages().show(m);
}

} // namespace

// An empty std::function tests false, so it restores openWithDesktop instead of storing a function
// that would throw bad_function_call when an export finishes.
void setFileOpener(FileOpener open)
{
    opener() = open ? std::move(open) : FileOpener(openWithDesktop);
}

// ---- import ---------------------------------------------------------------------------------

void openImportWindow(GoodsSession& s, QWidget* parent)
{
    // Every lambda below reads and changes this one local copy by reference, and it is what gets
    // written back after the dialog closes.
    ImportSettings settings = openImportSettings(s.store.profile());

    QDialog w(parent);
    w.setObjectName(QStringLiteral("ImportGoods"));
    w.setWindowTitle(QStringLiteral("Импорт товара"));
    auto* goodsBox = new QGroupBox(QStringLiteral("Товар"), &w);
    auto* columns = new QHBoxLayout(goodsBox);
    auto* nameColumn = new QCheckBox(QStringLiteral("Наименование"), goodsBox);
    auto* priceColumn = new QCheckBox(QStringLiteral("Цена"), goodsBox);
    // Name and price columns are always imported: checked and disabled so they cannot be unticked.
    for (QCheckBox* always : {nameColumn, priceColumn}) {
        always->setChecked(true);
        always->setEnabled(false);
    }
    auto* makerColumn = new QCheckBox(QStringLiteral("Производитель (поставщик)"), goodsBox);
    makerColumn->setObjectName(QStringLiteral("makerColumn"));
    makerColumn->setChecked(settings.makerColumn);
    auto* groupLines = new QCheckBox(QStringLiteral("(ГРУППА;)"), goodsBox);
    groupLines->setObjectName(QStringLiteral("groupLines"));
    groupLines->setToolTip(QStringLiteral("это строка в конце, которой ;; (например: обувь;;)"));
    groupLines->setChecked(settings.groupLines);
    for (QCheckBox* b : {nameColumn, priceColumn, makerColumn, groupLines})
        columns->addWidget(b);

    auto* sepBox = new QGroupBox(QStringLiteral("Десят.разд."), &w);
    auto* seps = new QHBoxLayout(sepBox);
    auto* comma = new QRadioButton(QStringLiteral("запятая (,)"), sepBox);
    auto* point = new QRadioButton(QStringLiteral("точка (.)"), sepBox);
    auto* minus = new QRadioButton(QStringLiteral("минус (-)"), sepBox);
    comma->setObjectName(QStringLiteral("sepComma"));
    point->setObjectName(QStringLiteral("sepPoint"));
    minus->setObjectName(QStringLiteral("sepMinus"));
    comma->setChecked(true); // "," at every opening
    for (QRadioButton* r : {comma, point, minus})
        seps->addWidget(r);

    auto* group = textEntry(&w, 45, "group");
    group->setText(q(settings.group));
    auto* chooseGroup = button(&w, "Выбрать", "chooseGroup", "выбрать группу товара");
    auto* maker = textEntry(&w, 45, "maker");
    maker->setText(q(settings.maker));
    // The clients list has no select mode yet: the maker is typed.
    auto* chooseMaker = button(&w, "Выбрать", "chooseMaker", "выбор из списка клиентов пока недоступен: введите название");
    chooseMaker->setEnabled(false);
    auto* markup = valueEntry(&w, "n_6.3B", "markup", settings.markup);
    auto* wholesale = valueEntry(&w, "n_6.3B", "wholesale", settings.wholesale);
    // A stored rate of 0 is shown as 1.
    auto* rate = valueEntry(&w, "n_6.2B", "rate", settings.rate == 0 ? 1 : settings.rate);
    rate->setToolTip(QStringLiteral("введите курс, если цены в долларах или другой валюте"));
    auto* file = textEntry(&w, 60, "file");
    file->setText(q(settings.fileName));
    auto* chooseFile = button(&w, "Выбрать", "chooseFile", "выбор файла для импорта");
    auto* progress = new QLabel(&w);
    progress->setObjectName(QStringLiteral("progress"));
    progress->setMinimumWidth(300);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Группа:"), withButton(&w, group, chooseGroup));
    form->addRow(QStringLiteral("Произ.(пост.):"), withButton(&w, maker, chooseMaker));
    form->addRow(QStringLiteral("Торг. надб.:"), markup);
    form->addRow(QStringLiteral("Опт. скид.:"), wholesale);
    form->addRow(QStringLiteral("Курс:"), rate);
    form->addRow(QStringLiteral("Файл:"), withButton(&w, file, chooseFile));
    form->addRow(progress);

    // The form keys: Enter to the next entry, from the last one "Выполнить"; a factor or rate
    // that does not read is refused where it was typed.
    store::MessageSink& messages = s.store.messages();
    auto* keys = new widgets::FormKeys(&w, {});
    keys->addEntry(group);
    keys->addEntry(maker);
    // Capturing messages by reference holds because the dialog is modal and this function's frame
    // outlives exec().
    keys->addEntry(markup, [&messages, markup] { return checkValue(messages, markup, "Торг. надб."); });
    keys->addEntry(wholesale, [&messages, wholesale] { return checkValue(messages, wholesale, "Опт. скид."); });
    keys->addEntry(rate, [&messages, rate] { return checkValue(messages, rate, "Курс"); });
    keys->addEntry(file);

    auto* run = button(&w, "Выполнить", "run");
    auto* cancel = button(&w, "Отменить", "cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(goodsBox);
    layout->addWidget(sepBox);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // A rate of 0 means no conversion: it becomes 1 as soon as it is accepted.
    QObject::connect(rate, &QLineEdit::editingFinished, &w, [rate] {
        if (const auto v = rate->value(); v && *v == 0)
            rate->setValue(1);
    });

    // What the entries hold, into the settings. With `refuse`, an entry that does not read is
    // refused (false); without (on closing), it keeps the value the window opened with.
    auto take = [&](bool refuse) -> bool {
        if (refuse) {
            for (ValueEdit* e : {markup, wholesale, rate})
                if (!keys->check(e))
                    return false;
        }
        settings.makerColumn = makerColumn->isChecked();
        settings.groupLines = groupLines->isChecked();
        settings.group = cpOf(group->text());
        settings.maker = cpOf(maker->text());
        settings.markup = markup->value().value_or(settings.markup);
        settings.wholesale = wholesale->value().value_or(settings.wholesale);
        settings.rate = rate->value().value_or(settings.rate);
        // A rate typed as 0 still becomes 1 here, so the written settings never hold a zero rate.
        if (settings.rate == 0)
            settings.rate = 1;
        // Point if that radio is checked, Minus if that one is, otherwise Comma.
        settings.separator = point->isChecked() ? DecimalSeparator::Point
                             : minus->isChecked() ? DecimalSeparator::Minus
                                                  : DecimalSeparator::Comma;
        // A name chosen outside the working directory is kept as its host path.
        const std::string name = cpOf(file->text().trimmed());
        settings.fileName = name;
        // A name starting with '/' is taken as a host path. hostFile is built from the Qt text
        // directly, not the Windows-1251 form. For "IMPORT\LIST.CSV" hostFile stays empty.
        settings.hostFile = !name.empty() && name.front() == '/' ? std::filesystem::path(file->text().trimmed().toStdString())
                                                                 : std::filesystem::path();
        return true;
    };

    QObject::connect(chooseGroup, &QPushButton::clicked, &w, [&] {
        // Focus returns to the group entry whether or not a group was picked.
        if (const auto entry = pickListEntry(s, &w, kGoodsGroups))
            group->setText(q(entry->NAME.view()));
        group->setFocus();
    });
    QObject::connect(chooseFile, &QPushButton::clicked, &w, [&] {
        const std::filesystem::path importDir = s.store.workDir() / "IMPORT";
        const QString chosen = QFileDialog::getOpenFileName(&w, QStringLiteral("Выбор файла для импорта"),
                                                            QString::fromStdString(importDir.string()),
                                                            QStringLiteral("AllFiles (*)"));
        if (chosen.isEmpty())
            return;
        // Inside the working directory the name is kept as the program writes names
        // ("IMPORT\LIST.CSV"); elsewhere as the host path.
        const std::filesystem::path path(chosen.toStdString());
        // Example: workDir /w and chosen /w/IMPORT/LIST.CSV give "IMPORT\LIST.CSV". Chosen
        // /tmp/a.csv gives ../tmp/a.csv, so the full path is kept. An empty rel also keeps the
        // full path.
        const std::filesystem::path rel = path.lexically_relative(s.store.workDir());
        QString name = chosen;
        if (!rel.empty() && *rel.begin() != "..") {
            name = QString::fromStdString(rel.string());
            name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        }
        file->setText(name);
        // The chosen name is saved at once, before any run.
        writeImportFileName(s.store.profile(), cpOf(name));
    });
    QObject::connect(run, &QPushButton::clicked, &w, [&] {
        if (!take(true))
            return;
        writeImportFileName(s.store.profile(), settings.fileName);
        // Both buttons stay disabled for the whole pass; the dialog closes afterwards without
        // enabling them again.
        run->setEnabled(false);
        cancel->setEnabled(false);
        ImportReport report;
        {
            // The block ends the pass's lifetime before the report message is shown.
            GoodsImport pass(s.store, settings);
            pass.setProgress([&](const std::string& text) {
                progress->setText(QString::fromStdString(text));
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            // step is called until it reports done; outcome() is read only after that.
            while (!pass.step(kImportLinesPerTick).done)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            report = importReport(pass.outcome());
        }
        show(s.store, report.caption, report.text, report.error);
        // The window closes after the report, whether the import succeeded or not.
        w.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &w, [&] { w.reject(); });
    // Enter in the last entry clicks "Выполнить", so the same checks run as for a mouse click.
    keys->setOk([run] { run->click(); });
    keys->markClean();

    w.exec();
    // Closing, whichever way: the window's values become the settings (those that read).
    take(false);
    // Markup and wholesale go into the session context on every close, including "Отменить".
    s.ctx.CTorg = settings.markup;
    s.ctx.COpt = settings.wholesale;
    // A failed write is only reported; the dialog is already closed and the session context is
    // already updated.
    if (!writeImportSettings(s.store.profile(), settings))
        widgets::notifyError(s.store.messages(), QStringLiteral("Не удалось записать настройки в файл ZOLVAR.INI"));
}

// ---- export ---------------------------------------------------------------------------------

void openExportWindow(GoodsSession& s, QWidget* parent)
{
    const std::string fileName = openExportFileName(s.store.profile());
    ExportColumns columns = readExportColumns(s.store.profile());

    QDialog w(parent);
    w.setObjectName(QStringLiteral("ExportData"));
    w.setWindowTitle(QStringLiteral("Экспорт данных"));

    // A null flag marks the name column, which is always checked and disabled. Only boxes with a
    // flag go into checks, so take never writes through a null member pointer.
    struct Box {
        bool ExportColumns::*flag; // null: the name, always written
        const char* text;
        const char* name;
    };
    const Box boxes[] = {
        {&ExportColumns::code, "Код товара", "code"},
        {nullptr, "Наименование товара", "name"},
        {&ExportColumns::purchase, "Цена закупочная", "purchase"},
        {&ExportColumns::retail, "Цена продаж(розница)", "retail"},
        {&ExportColumns::wholesale, "Цена продаж(опт)", "wholesale"},
        {&ExportColumns::quantity, "Кол-во", "quantity"},
        {&ExportColumns::purchaseSum, "Сумма закупочная", "purchaseSum"},
        {&ExportColumns::retailSum, "Сумма продаж(розница)", "retailSum"},
        {&ExportColumns::wholesaleSum, "Сумма продаж(опт)", "wholesaleSum"},
        {&ExportColumns::group, "Вкл.группу товара", "group"},
    };
    auto* layout = new QVBoxLayout(&w);
    std::vector<std::pair<QCheckBox*, bool ExportColumns::*>> checks;
    for (const Box& b : boxes) {
        auto* c = new QCheckBox(QString::fromUtf8(b.text), &w);
        c->setObjectName(QString::fromUtf8(b.name));
        if (b.flag) {
            c->setChecked(columns.*b.flag);
            checks.emplace_back(c, b.flag);
        } else {
            c->setChecked(true);
            c->setEnabled(false);
        }
        layout->addWidget(c);
    }
    auto* file = textEntry(&w, 45, "file");
    file->setText(q(fileName));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Файл:"), file);
    auto* keys = new widgets::FormKeys(&w, {});
    keys->addEntry(file);
    layout->addLayout(form);
    auto* run = button(&w, "Выполнить", "run", "экспортировать выбранные поля");
    auto* cancel = button(&w, "Отменить", "cancel", "вернуться");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Copies each tracked checkbox into its ExportColumns field through the member pointer.
    auto take = [&] {
        for (const auto& [box, flag] : checks)
            columns.*flag = box->isChecked();
    };
    QObject::connect(run, &QPushButton::clicked, &w, [&] {
        take();
        const std::string name = cpOf(file->text().trimmed());
        // The name is saved under FileNames/ASCLIST before the export, so it is kept even when the
        // export fails.
        s.store.profile().write("FileNames", "ASCLIST", name);
        // A name starting with '/' is used as a host path as typed. Other names go through
        // exportPath, and an empty result leaves the window open.
        const auto path = !name.empty() && name.front() == '/'
                              ? std::optional<std::filesystem::path>(file->text().trimmed().toStdString())
                              : exportPath(s.store, name);
        if (!path)
            return;
        const ExportResult r = exportStock(s.store, columns, *path);
        if (!r.ok)
            return; // the core has said why; the window stays for another try
        w.accept();
        // The dialog is accepted first, then the written file goes to whatever opener is set at
        // this moment.
        opener()(r.path);
    });
    QObject::connect(cancel, &QPushButton::clicked, &w, [&] { w.reject(); });
    keys->setOk([run] { run->click(); });
    keys->markClean();
    w.exec();
    // Column choices are saved on every close, including "Отменить", just as on import.
    take();
    if (!writeExportColumns(s.store.profile(), columns))
        widgets::notifyError(s.store.messages(), QStringLiteral("Не удалось записать настройки в файл ZOLVAR.INI"));
}

} // namespace zolvar::goods::ui
