/*
 * Builds the reference windows over the session's data store. Each function opens its table, sets
 * up a ListWindow or FormWindow with titles, tabs, columns and hooks, runs it modally and returns
 * its response. The list windows open their own form through setForm, so insert and change from a
 * list run the matching form over the same table buffer. The pick helpers at the end run a list in
 * select mode and hand back a copy of the chosen record. The LSTTYPES windows steer their filter
 * through the context's Group_ID, which they set and do not restore.
 */
#include "goods/ui/reference_windows.h"

#include "goods/reference_rules.h"
#include "widgets/field_check.h"
#include "platform/codepage.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/message_box.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <cstring>
#include <vector>

namespace zolvar::goods::ui {

using namespace widgets;
using namespace platform::isam;
namespace cp = platform::cp1251;

namespace {

// Converts UTF-8 text using its explicit length, so a string_view without a terminating zero is
// read correctly.
QString qs(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Relabels the four standard list buttons; the texts are UTF-8 literals in which '&' marks the
// access key.
void setButtons(ListWindow& w, const char* select, const char* insert, const char* change, const char* del)
{
    w.selectButton()->setText(QString::fromUtf8(select));
    w.insertButton()->setText(QString::fromUtf8(insert));
    w.changeButton()->setText(QString::fromUtf8(change));
    w.deleteButton()->setText(QString::fromUtf8(del));
}

/** Make the record at `p` the file's current record again (another list read the same table
 *  meanwhile), without touching the buffer. */
void makeCurrent(store::TableBase& t, const Position& p)
{
    IsamFile& f = t.file();
    // The record is re-read into a scratch buffer of the record's size, so the table's buffer
    // keeps whatever the caller holds in it.
    std::vector<char> scratch(t.layout().structSize);
    // If resetTo fails, the attempt ends with no further reads.
    int rc = f.resetTo(p);
    if (rc == NoError) {
        // Stepping back one record and forward again leaves the file on the record at p, ready to
        // continue from it. When stepping back fails, the file is set before p's key and read
        // forward once instead.
        rc = f.previous(scratch.data());
        if (rc == NoError)
            f.next(scratch.data());
        else if (f.setBefore(p.key) == NoError)
            f.next(scratch.data());
    }
}

} // namespace

Response openPickList(GoodsSession& s, QWidget* parent, std::uint8_t kind, Request request,
                      std::optional<store::LSTTYPES>* chosen)
{
    // `kind` goes into the context's Group_ID before the window builds its tab, and it is not
    // restored on return.
    auto& t = s.store.open<store::LSTTYPES>();
    s.ctx.Group_ID = kind;
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Список"));
    w.setObjectName(QStringLiteral("PickList"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    // One unnamed tab on the group key, filtered by kListFilter, with the name as the locator
    // field.
    w.addTab({{}, {}, "LIS:KEY_GROUP", {}, std::string(kListFilter), "LIS:NAME"});
    w.setColumns({{QStringLiteral("Название"), "LIS:NAME", "s30", {}, false}});
    setButtons(w, "&Выбрать", "&Доб.", "&Изм.", "&Сте.");
    // Insert and change from the list open the entry form, parented to the list, over the same
    // LSTTYPES buffer.
    w.setForm([&](Request r) { return runListEntryForm(s, &w, r); });
    w.setRequest(request);
    w.exec();
    // The chosen record is copied out after exec, so later use of the table buffer cannot change
    // it.
    if (chosen)
        *chosen = w.chosen<store::LSTTYPES>();
    return w.response();
}

Response openGroupChoiceList(GoodsSession& s, QWidget* parent, std::optional<store::LSTTYPES>* chosen)
{
    // Unlike openPickList, this leaves Group_ID as the caller set it and reads in key-id order;
    // the entry form's choose button sets Group_ID to kListGoodsGroups before calling it.
    auto& t = s.store.open<store::LSTTYPES>();
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Выбери группу товара из списка"));
    w.setObjectName(QStringLiteral("GroupChoiceList"));
    w.setGlobals(&s.globals());
    w.addTab({{}, {}, "LIS:KEY_ID", {}, std::string(kListFilter), "LIS:NAME"});
    w.setColumns({{QStringLiteral("Название"), "LIS:NAME", "s30", {}, false}});
    setButtons(w, "&Выбрать", "&Добавить", "&Изменить", "&Удалить");
    w.setForm([&](Request r) { return runListEntryForm(s, &w, r); });
    // This window always opens in select mode.
    w.setRequest(Request::Select);
    w.exec();
    if (chosen)
        *chosen = w.chosen<store::LSTTYPES>();
    return w.response();
}

Response runListEntryForm(GoodsSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::LSTTYPES>();
    // A new entry takes its starting values from the context before the form loads the buffer.
    if (request == Request::Insert)
        startNewListEntry(t.rec(), s.ctx);
    FormWindow form(s.store, t, request, parent);
    form.setWindowTitle(QStringLiteral("Введи или выбери из списка"));
    form.setObjectName(QStringLiteral("ListEntryForm"));
    form.addField("LIS:NAME", QStringLiteral("Название:"), "s30");
    // For kinds whose name comes from another list, the name cannot be typed; a Выбрать button
    // opens the goods-group choice list instead.
    if (entryNameIsChosen(t.rec().GROUP_ID)) {
        form.setFieldEnabled("LIS:NAME", false);
        auto* choose = new QPushButton(QStringLiteral("Выбрать"), &form);
        choose->setObjectName(QStringLiteral("choose"));
        choose->setToolTip(QStringLiteral("выбор из списка групп товара"));
        form.addRow({}, choose);
        QObject::connect(choose, &QPushButton::clicked, &form, [&] {
            // The choice list reads the same table through the same buffer: keep this entry
            // and its place in the file, and take only the chosen name from the list.
            const std::size_t size = t.layout().structSize;
            std::vector<char> kept(size);
            std::memcpy(kept.data(), t.buffer(), size);
            const Position here = t.file().position();
            // Only an existing record has a file position to return to; an inserted entry is not
            // in the file yet.
            const bool hadRecord = request != Request::Insert;
            // The choice list is switched to the goods groups for this call. Afterwards Group_ID
            // is set to the price groups, whatever it held before.
            s.ctx.Group_ID = kListGoodsGroups;
            std::optional<store::LSTTYPES> chosen;
            openGroupChoiceList(s, &form, &chosen);
            s.ctx.Group_ID = kListPriceGroups;
            if (hadRecord)
                makeCurrent(t, here);
            // The buffer saved before the list is put back with its kind forced to the price
            // groups. Example: choosing the goods group "Сахар" leaves a price-group entry whose
            // NAME is "Сахар".
            std::memcpy(t.buffer(), kept.data(), size);
            t.rec().GROUP_ID = kListPriceGroups;
            if (chosen) {
                t.rec().NAME = chosen->NAME;
                // Reloading the name entry shows the chosen name, which stays read-only.
                form.field("LIS:NAME")->load(t.buffer());
            }
        });
    }
    return form.run();
}

// ---- currency rates

Response openCurrencyRates(GoodsSession& s, QWidget* parent, Request request, std::optional<store::VALUTA>* chosen)
{
    auto& t = s.store.open<store::VALUTA>();
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Список курсов валют"));
    w.setObjectName(QStringLiteral("RateList"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    // The "Валюта" tab shows the currency of the row highlighted when the tab was entered.
    runtime::FixedString<1> savedLetter;
    w.locals().add("BRW1::Sort2:Save:VAL:VALUTA", &savedLetter);
    // The working date is captured when the window opens, and the Сегодня range uses that value.
    const std::int32_t date = s.workDate;
    KeyRange today;
    // This is a one-component range on VAL:KEY_NAME, whose first component is the date, so only
    // that date's rows are read; the filter repeats the condition against `GLO:date`.
    today.components = 1;
    today.from = [date](void* rec) { static_cast<store::VALUTA*>(rec)->DATE = date; };
    w.addTab({QStringLiteral("Сегодня"), {}, "VAL:KEY_NAME", today, "VAL:DATE = GLO:date", "VAL:NAME"});
    // Both sides are upper-cased, so a rate stored with a lower-case letter still matches the
    // saved letter.
    w.addTab({QStringLiteral("Валюта"), {}, "VAL:KEY_VALUT", {},
              "UPPER(VAL:VALUTA) = UPPER(BRW1::Sort2:Save:VAL:VALUTA)", "VAL:DATE"});
    w.addTab({QStringLiteral("Все"), {}, "VAL:KEY_NAME", {}, {}, "VAL:DATE"});
    w.setColumns({{QStringLiteral("Валюта"), "VAL:VALUTA", "s1", {}, false},
                  {QStringLiteral("Дата"), "VAL:DATE", "d6.", {}, false},
                  {QStringLiteral("Название"), "VAL:NAME", "s16", {}, false},
                  {QStringLiteral("Курс"), "VAL:CURS", "n_10.3", {}, false}});
    setButtons(w, "&Выбрать", "&Добавить", "&Изменить", "&Удалить");
    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&](const QModelIndex& current) {
                         // Tab index 1 is Валюта, and moves on that tab do not overwrite the
                         // letter, so its filter keeps the currency highlighted on the tab just
                         // left. Example: highlight a row with letter D on Все, switch to Валюта,
                         // and only D's rates appear, in date order.
                         if (w.currentTab() != 1 && current.isValid())
                             savedLetter = static_cast<const store::VALUTA*>(w.model()->record(current.row()))->VALUTA.view();
                     });
    w.setForm([&](Request r) { return runRateForm(s, &w, r); });
    w.setRequest(request);
    w.exec();
    if (chosen)
        *chosen = w.chosen<store::VALUTA>();
    return w.response();
}

Response runRateForm(GoodsSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::VALUTA>();
    if (request == Request::Insert)
        startNewRate(t.rec(), s.workDate);
    FormWindow form(s.store, t, request, parent);
    form.setWindowTitle(QStringLiteral("Курс валюты"));
    form.setObjectName(QStringLiteral("RateForm"));
    auto* box = new QGroupBox(QStringLiteral("Валюта"), &form);
    box->setToolTip(QStringLiteral("Усл.обозначение валюты"));
    auto* boxLayout = new QHBoxLayout(box);
    // Each radio button's id is its index in kCurrencyLetters; both hooks use it to map between
    // button and letter.
    auto* letters = new QButtonGroup(&form);
    for (std::size_t i = 0; i < kCurrencyLetters.size(); ++i) {
        auto* b = new QRadioButton(QString(QChar(kCurrencyLetters[i])), box);
        b->setObjectName(QStringLiteral("letter") + QChar(kCurrencyLetters[i]));
        letters->addButton(b, static_cast<int>(i));
        boxLayout->addWidget(b);
    }
    form.addRow({}, box);
    form.addField("VAL:NAME", QStringLiteral("Название:"), "s16");
    form.addField("VAL:DATE", QStringLiteral("Дата:"), "d6.");
    form.addField("VAL:CURS", QStringLiteral("Курс:"), "n_10.3");
    form.setKeyDescription("VAL:KEY_VALUT", QStringLiteral("валюта - дата"));
    form.setKeyDescription("VAL:KEY_NAME", QStringLiteral("дата - название"));

    // Asks currencyNameFor for the name that goes with the letter, given the name typed so far. It
    // then shows that name and enables the name entry only when the result is editable.
    auto applyName = [&form, letters](char letter) {
        PictureEdit* name = form.field("VAL:NAME");
        const auto n = currencyNameFor(letter, cp::fromUtf8(name->text().toStdString()));
        name->setText(QString::fromStdString(cp::toUtf8(n.name)));
        name->setEnabled(n.editable);
        (void)letters;
    };
    // On load, the button matching the record's letter is checked; a letter not in
    // kCurrencyLetters leaves the buttons as they were. The name is then adjusted for that letter.
    form.setLoadHook([letters, applyName](const void* rec) {
        const char letter = static_cast<const store::VALUTA*>(rec)->VALUTA[0];
        for (std::size_t i = 0; i < kCurrencyLetters.size(); ++i)
            if (kCurrencyLetters[i] == letter)
                letters->button(static_cast<int>(i))->setChecked(true);
        applyName(letter);
    });
    form.setStoreHook([letters](void* rec) {
        // With no button checked, checkedId is -1 and the record's letter stays as loaded.
        const int id = letters->checkedId();
        if (id >= 0)
            static_cast<store::VALUTA*>(rec)->VALUTA[0] = kCurrencyLetters[static_cast<std::size_t>(id)];
    });
    // Clicking a letter updates the name at once, before anything is stored.
    QObject::connect(letters, &QButtonGroup::idClicked, &form,
                     [applyName](int id) { applyName(kCurrencyLetters[static_cast<std::size_t>(id)]); });
    return form.run();
}

// ---- VAT

Response openVatList(GoodsSession& s, QWidget* parent, Request request, std::optional<store::NDS>* chosen)
{
    auto& t = s.store.open<store::NDS>();
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Выбор НДС"));
    w.setObjectName(QStringLiteral("VatList"));
    w.setWheelScrolling(s.wheelScrolling);
    w.addTab({{}, {}, "NDS:KEY_LETTER", {}, {}, "NDS:LETTER"});
    w.setColumns({{QStringLiteral("Id"), "NDS:LETTER", "s1", {}, false},
                  {QStringLiteral("НДС %"), "NDS:NDS", "n6.2", {}, false}});
    setButtons(w, "&В", "&Д", "&И", "&У");
    w.closeButton()->setToolTip(QStringLiteral("вернуться без выбора"));
    w.setForm([&](Request r) { return runVatForm(s, &w, r); });
    w.setRequest(request);
    w.exec();
    if (chosen)
        *chosen = w.chosen<store::NDS>();
    return w.response();
}

Response runVatForm(GoodsSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::NDS>();
    FormWindow form(s.store, t, request, parent);
    form.setWindowTitle(QStringLiteral("НДС"));
    form.setObjectName(QStringLiteral("NdsForm"));
    PictureEdit* letter = form.addField("NDS:LETTER", QStringLiteral("Идентификатор:"), "s1",
                                        QStringLiteral("один символ 0-9,A-Z"));
    form.addField("NDS:NDS", QStringLiteral("НДС(%):"), "n6.2B", QStringLiteral("ставка НДС в процентах"));
    form.setKeyDescription("NDS:KEY_LETTER", QStringLiteral("по списку"));
    // An identifier outside 0-9 / A-Z: the warning, and the form closes without writing.
    bool refused = false;
    // Returns true when the form must not be saved. The first failing check warns and closes the
    // form; the flag then stays set, so every later call returns true without warning again.
    auto refuse = [&form, &s, &refused, letter]() {
        if (refused)
            return true;
        const std::string typed = cp::fromUtf8(letter->text().toStdString());
        // An empty identifier is checked as a blank, so it goes through the same validity rule.
        const char c = typed.empty() ? ' ' : typed[0];
        if (isValidVatLetter(c))
            return false;
        refused = true;
        notifyError(s.store.messages(), qs(kVatLetterWarning));
        // Closed as it is, without the "save changes?" question: nothing may be written.
        form.done(QDialog::Rejected);
        return true;
    };
    // Leaving the identifier entry checks it at once, but only while the form is shown.
    QObject::connect(letter, &QLineEdit::editingFinished, &form, [&form, refuse] {
        if (form.isVisible())
            refuse();
    });
    // Saving goes on only while refuse finds nothing wrong.
    form.setValidateHook([refuse] { return !refuse(); });
    return form.run();
}

std::optional<store::LSTTYPES> pickListEntry(GoodsSession& s, QWidget* parent, std::uint8_t kind)
{
    // The list fills `chosen` by value when it closes; nothing is read back from the table buffer.
    std::optional<store::LSTTYPES> chosen;
    openPickList(s, parent, kind, Request::Select, &chosen);
    return chosen;
}

std::optional<store::VALUTA> pickCurrencyRate(GoodsSession& s, QWidget* parent)
{
    std::optional<store::VALUTA> chosen;
    openCurrencyRates(s, parent, Request::Select, &chosen);
    return chosen;
}

std::optional<store::NDS> pickVat(GoodsSession& s, QWidget* parent)
{
    std::optional<store::NDS> chosen;
    openVatList(s, parent, Request::Select, &chosen);
    return chosen;
}

} // namespace zolvar::goods::ui
