/*
 * Provides the movement (KASSA) windows: the list with its tabs, totals footer and template
 * buttons; the movement card; and the payment-purpose card, a DESCRIPTOR keyed by type 0 and the
 * movement's ID. The list opens the card through setForm. The card's choice buttons go through
 * chosenInto, which stores what was typed, changes the buffer and reloads the entries. Tab filters
 * and totals read the session's NAME_KAS, DATE_KAS, NAME1_KAS and NAME2_KAS, which follow the
 * highlighted row. An inserted movement gets its ID at once; its purpose moves with a new ID and
 * is erased when the insert is not saved.
 */
#include "money/ui/movement_windows.h"

#include "money/ui/account_windows.h"
#include "money/ui/client_windows.h"
#include "money/ui/clients_session.h"
#include "money/ui/named_list_pick.h"
#include "platform/codepage.h"
#include "platform/isam/transaction.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "templates/print_template.h"
#include "templates/template_editor.h"
#include "templates/template_files.h"
#include "templates/ui/template_windows.h"
#include "widgets/calendar_window.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/report_viewer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

namespace zolvar::money::ui {

using namespace widgets;
using namespace platform::isam;
namespace cp = platform::cp1251;

namespace {

// The template family used by the remembered choice, the editor and the chooser for movements.
constexpr std::string_view kKassa = "kassa";

// Takes a Windows-1251 field, passes it through runtime::clip and converts it to UTF-8 for a
// label.
QString qs(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(runtime::clip(cp1251))); }

// autoDefault is off, so the button does not become the dialog's default for Enter when it takes
// focus.
void tip(QPushButton* b, const char* text, const char* tipText = nullptr)
{
    b->setText(QString::fromUtf8(text));
    if (tipText)
        b->setToolTip(QString::fromUtf8(tipText));
    b->setAutoDefault(false);
}

QPushButton* chooseButton(QWidget* parent, const char* name, const char* tipText)
{
    auto* b = new QPushButton(QStringLiteral("Выбрать"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(tipText));
    b->setAutoDefault(false);
    return b;
}

// Rounds to two decimals before formatting; for example, 1234.567 becomes 1234.57. Surrounding
// blanks are trimmed so the right-aligned footer label places the digits.
QString amountText(runtime::Amount a)
{
    static const runtime::Picture picture("n-_14.2B");
    return QString::fromStdString(picture.format(a.roundedTo(2).toReal())).trimmed();
}

// Copies the account, working date and tab bindings into strings for movementTotals, so no
// FixedString view is held past the call.
MovementSelection selectionOf(const MoneySession& s)
{
    MovementSelection sel;
    sel.account = s.KASNUMBER;
    sel.workingDate = s.date;
    sel.name = std::string(s.NAME_KAS.view());
    sel.date = s.DATE_KAS;
    sel.type = std::string(s.NAME1_KAS.view());
    sel.goods = std::string(s.NAME2_KAS.view());
    return sel;
}

/** Delete a movement and its payment purpose together. */
Response deleteMovement(MoneySession& s, store::Table<store::KASSA>& t)
{
    // Message 32 must be answered Yes before anything is touched; any other answer cancels.
    if (s.store.message(32) != store::Button::Yes)
        return Response::Cancelled;
    auto& purposes = s.store.open<store::DESCRIPTOR>();
    // Each pass opens a new transaction over the movement file and the purpose file. A failed pass
    // is rolled back, and a Yes to message 18 tries the whole delete again.
    for (;;) {
        Transaction txn{&t.file(), &purposes.file()};
        int rc = txn.status();
        if (rc == NoError) {
            store::DESCRIPTOR d;
            purposes.file().clearRecord(&d);
            d.TYP = 0;
            d.ID = t.rec().ID;
            // A movement need not have a purpose: RecordNotFound leaves rc at NoError and the
            // movement is still deleted. Any other read error fails the pass.
            const int found = purposes.file().get(store::DESCRIPTOR::layout().keyIndex("KEY_TYP_ID"), &d);
            if (found == NoError)
                rc = purposes.file().erase();
            else if (found != RecordNotFound)
                rc = found;
        }
        if (rc == NoError)
            rc = s.store.remove(t) == 0 ? NoError : 1;
        // The commit must succeed as well; a failed commit falls through to rollback and the retry
        // question.
        if (rc == NoError && txn.commit() == NoError)
            return Response::Completed;
        txn.rollback();
        if (s.store.message(18) != store::Button::Yes)
            return Response::Cancelled;
    }
}

// True when a KASSA record with this ID exists in the file.
bool idTaken(MoneySession& s, std::int32_t id)
{
    auto& t = s.store.open<store::KASSA>();
    store::KASSA k;
    t.file().clearRecord(&k);
    k.ID = id;
    // Read into a scratch record: the form's record stays in the buffer.
    return t.file().get(store::KASSA::layout().keyIndex("KEY_ID"), &k) == NoError;
}

/** The purpose written for a number the movement does not keep goes to its new number, or
 *  (to = 0) away with the movement that was never saved. */
void movePurpose(MoneySession& s, std::int32_t from, std::int32_t to)
{
    auto& purposes = s.store.open<store::DESCRIPTOR>();
    store::DESCRIPTOR d;
    purposes.file().clearRecord(&d);
    d.TYP = 0;
    d.ID = from;
    // No purpose under the old number means there is nothing to move or erase.
    if (purposes.file().get(store::DESCRIPTOR::layout().keyIndex("KEY_TYP_ID"), &d) != NoError)
        return;
    if (to == 0) {
        purposes.file().erase();
        return;
    }
    // The record just read is written back with its ID changed to `to`.
    d.ID = to;
    purposes.file().put(&d);
}

} // namespace

// The pick list takes this session's Group_ID, GLO: values and wheel preference.
std::optional<store::LSTTYPES> pickMoneyListEntry(MoneySession& s, std::uint8_t kind, QWidget* parent)
{
    return pickNamedListEntry({s.store, s.Group_ID, &s.globals(), s.wheelScrolling}, kind, parent);
}

// Opens the purpose of movementId for change when one exists, and for insert otherwise. A read
// error other than not-found is shown as error 35 and cancels without opening the card.
Response runPurposeForm(MoneySession& s, QWidget* parent, std::int32_t movementId)
{
    auto& t = s.store.open<store::DESCRIPTOR>();
    t.clearBuffer();
    t.rec().TYP = 0;
    t.rec().ID = movementId;
    const int found = t.file().get(store::DESCRIPTOR::layout().keyIndex("KEY_TYP_ID"), t.buffer());
    if (found != NoError && found != RecordNotFound) {
        s.store.showError(35, t.label(), t.file().lastError());
        return Response::Cancelled;
    }
    const Request request = found == NoError ? Request::Change : Request::Insert;
    if (request == Request::Insert) {
        // The insert starts from a blank record that carries only the two key values.
        t.clearBuffer();
        t.rec().TYP = 0;
        t.rec().ID = movementId;
    }
    FormWindow f(s.store, t, request, parent);
    f.setWindowTitle(QStringLiteral("Назначение платежа"));
    f.setObjectName(QStringLiteral("PurposeForm"));
    auto* caption = new QLabel(request == Request::Insert ? QStringLiteral("Добавление записи")
                                                          : QStringLiteral("Изменение записи"),
                               &f);
    caption->setObjectName(QStringLiteral("caption"));
    f.addRow({}, caption);
    f.addField("DES:NAME_LONG1", QStringLiteral("Назначение"), "s75", QStringLiteral("Длинное имя 1"));
    f.addField("DES:NAME_LONG2", QStringLiteral("платежа:"), "s75", QStringLiteral("Длинное имя 2"));
    f.addField("DES:NAME_LONG3", {}, "s75", QStringLiteral("Длинное имя 3"));
    f.addField("DES:NAME_SHORT1", QStringLiteral("Платеж:"), "s20", QStringLiteral("Короткое имя"));
    f.addField("DES:TYP", QStringLiteral("Тип (касса,продажа,поступление)"), "n3");
    f.addField("DES:ID", QStringLiteral("Идентификатор"), "n_10");
    // The purpose belongs to its movement: the two key values are shown, not typed.
    f.setFieldEnabled("DES:TYP", false);
    f.setFieldEnabled("DES:ID", false);
    tip(f.okButton(), "OK");
    tip(f.cancelButton(), "Отменить");
    return f.run();
}

Response runMovementForm(MoneySession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::KASSA>();
    // Delete never shows the card; it asks and deletes in deleteMovement.
    if (request == Request::Delete)
        return deleteMovement(s, t);
    if (request == Request::Insert) {
        // A negative ID means no number could be reserved, so the card is not opened.
        const std::int32_t id = nextMovementId(s.store);
        if (id < 0)
            return Response::Cancelled;
        t.clearBuffer();
        t.rec().ID = id;
        t.rec().DATE = s.date;
        // The return date defaults to the working date plus the profile's return term (day
        // numbers); for example, date 1000 with a term of 14 gives 1014.
        t.rec().DATE_RET = s.date + returnTerm(s.store.profile());
        // A new movement belongs to the current account.
        t.rec().KASNUMBER = s.KASNUMBER;
    }

    FormWindow f(s.store, t, request, parent);
    f.setWindowTitle(QStringLiteral("Оплата товара, расходы и доходы..."));
    f.setObjectName(QStringLiteral("MovementForm"));
    auto* caption = new QLabel(request == Request::Insert ? QStringLiteral("Добавление новых данных")
                                                          : QStringLiteral("Редактирование данных"),
                               &f);
    caption->setObjectName(QStringLiteral("caption"));
    f.addRow({}, caption);

    f.addField("KAS:NAME", QStringLiteral("Плательщик/Получатель:"), "s30");
    auto* payerDebt = chooseButton(&f, "payerDebt", "выбери из списка плательщика/получателя (долг считается!)");
    auto* payerNoDebt = chooseButton(&f, "payerNoDebt", "нажми для выбора из списка (без долга)");
    f.addBeside("KAS:NAME", payerDebt);
    f.addBeside("KAS:NAME", payerNoDebt);
    f.addField("KAS:NAME1", QStringLiteral("Тип дохода/затрат:"), "s30");
    auto* type = chooseButton(&f, "typeButton", "");
    f.addBeside("KAS:NAME1", type);
    f.addField("KAS:NAME2", QStringLiteral("Товар/Услуга"), "s30");
    auto* goods = chooseButton(&f, "goodsButton", "");
    f.addBeside("KAS:NAME2", goods);
    f.addField("KAS:SUMMA", QStringLiteral("Выдано"), "n-_13.2");
    f.addField("KAS:SUMMA1", QStringLiteral("Получено"), "n-_13.2");
    auto* received = chooseButton(&f, "receivedButton", "");
    f.addBeside("KAS:SUMMA1", received);
    auto* conditional = new QCheckBox(QStringLiteral("Условно"), &f);
    conditional->setObjectName(QStringLiteral("conditional"));
    conditional->setToolTip(QStringLiteral("Официально/Нет"));
    f.addRow({}, conditional);
    f.addField("KAS:DATE", QStringLiteral("Дата:"), "@d6.");
    auto* date = chooseButton(&f, "dateButton", "");
    f.addBeside("KAS:DATE", date);
    f.addField("KAS:DATE_RET", QStringLiteral("Дата воз.:"), "@d6.");
    auto* dateRet = chooseButton(&f, "dateRetButton", "");
    f.addBeside("KAS:DATE_RET", dateRet);
    f.addField("KAS:DESCRIPTOR", QStringLiteral("Примечание:"), "s30");
    auto* note = chooseButton(&f, "noteButton", "");
    f.addBeside("KAS:DESCRIPTOR", note);
    f.addField("KAS:DOCUMENT", QStringLiteral("Документ:"), "s30");
    auto* document = chooseButton(&f, "documentButton", "");
    f.addBeside("KAS:DOCUMENT", document);
    f.addField("KAS:NUMBER", QStringLiteral("Номер:"), "s8");
    auto* next = new QPushButton(QStringLiteral("Дальше>>"), &f);
    next->setObjectName(QStringLiteral("purposeButton"));
    next->setAutoDefault(false);
    // Beside the last entry, not a row of its own: Enter walks the rows and would press it.
    f.addBeside("KAS:NUMBER", next);
    tip(f.okButton(), "&OK");
    tip(f.cancelButton(), "&Отменить");
    f.setKeyDescription("KAS:KEY_ID", QStringLiteral("KAS:KEY_ID"));

    // KKM holds the "Условно" box as 1 or 0. It is read into the box when a record is loaded and
    // written back when the form stores.
    f.setLoadHook([conditional](const void* rec) {
        conditional->setChecked(static_cast<const store::KASSA*>(rec)->KKM == 1);
    });
    f.setStoreHook([conditional](void* rec) { static_cast<store::KASSA*>(rec)->KKM = conditional->isChecked() ? 1 : 0; });

    // A choice reads another table: what is typed goes into the buffer first, and the entry
    // shows the chosen value afterwards.
    const auto chosenInto = [&f, &t](const char* field, auto&& apply) {
        // Keeps the entries the user typed, because apply changes the buffer and a reload would
        // otherwise lose them.
        f.storeReadable();
        if (apply()) {
            // The entries are reloaded only when something was chosen; a cancelled pick leaves
            // them as typed.
            f.loadFields();
        }
        // Focus returns to the entry of the choice whether or not a value was taken.
        if (auto* e = f.field(field))
            e->setFocus();
    };
    // Both payer buttons copy the client's name. With debt, PRV_IDX takes the client's NAME_IDX;
    // without, it is set to 0.
    const auto pickPayer = [&s, &f, &t, chosenInto](bool debt) {
        chosenInto("KAS:NAME", [&] {
            const auto c = pickClient(s.clients, &f);
            if (!c)
                return false;
            t.rec().NAME.assign(c->NAME.view());
            t.rec().PRV_IDX = debt ? c->NAME_IDX : 0;
            return true;
        });
    };
    QObject::connect(payerDebt, &QPushButton::clicked, &f, [pickPayer] { pickPayer(true); });
    QObject::connect(payerNoDebt, &QPushButton::clicked, &f, [pickPayer] { pickPayer(false); });
    QObject::connect(type, &QPushButton::clicked, &f, [&s, &f, &t, chosenInto] {
        chosenInto("KAS:NAME1", [&] {
            std::optional<store::TYPEID> chosen;
            // The type list is opened for the account of the record in the buffer, not the
            // session's.
            openTypeList(s, &f, t.rec().KASNUMBER, Request::Select, &chosen);
            if (!chosen)
                return false;
            t.rec().NAME1.assign(chosen->GROUP.view());
            return true;
        });
    });
    // `member` is a pointer to the FixedString field that receives the chosen name, and `kind`
    // selects the named list shown.
    const auto pickFromList = [&s, &f, &t, chosenInto](const char* field, std::uint8_t kind,
                                                       runtime::FixedString<30> store::KASSA::*member) {
        chosenInto(field, [&] {
            const auto e = pickMoneyListEntry(s, kind, &f);
            if (!e)
                return false;
            (t.rec().*member).assign(e->NAME.view());
            return true;
        });
    };
    QObject::connect(goods, &QPushButton::clicked, &f,
                     [pickFromList] { pickFromList("KAS:NAME2", kGoodsList, &store::KASSA::NAME2); });
    QObject::connect(document, &QPushButton::clicked, &f,
                     [pickFromList] { pickFromList("KAS:DOCUMENT", kDocumentList, &store::KASSA::DOCUMENT); });
    QObject::connect(note, &QPushButton::clicked, &f,
                     [pickFromList] { pickFromList("KAS:DESCRIPTOR", kNoteList, &store::KASSA::DESCRIPTOR); });
    QObject::connect(received, &QPushButton::clicked, &f, [&s, &f, &t, chosenInto] {
        chosenInto("KAS:SUMMA1", [&] {
            std::optional<store::PKASSA> chosen;
            // "Получено" takes SUMMA_REAL of the balance chosen from the balance list.
            openBalanceList(s, &f, Request::Select, &chosen);
            if (!chosen)
                return false;
            t.rec().SUMMA1 = chosen->SUMMA_REAL;
            return true;
        });
    });
    const auto pickDay = [&f, &t, chosenInto](const char* field, std::int32_t store::KASSA::*member) {
        chosenInto(field, [&] {
            // The calendar starts at the field's current day.
            const auto day = widgets::pickDate(&f, t.rec().*member);
            if (!day)
                return false;
            t.rec().*member = *day;
            return true;
        });
    };
    QObject::connect(date, &QPushButton::clicked, &f, [pickDay] { pickDay("KAS:DATE", &store::KASSA::DATE); });
    QObject::connect(dateRet, &QPushButton::clicked, &f,
                     [pickDay] { pickDay("KAS:DATE_RET", &store::KASSA::DATE_RET); });
    QObject::connect(next, &QPushButton::clicked, &f, [&s, &f, &t] {
        // Typed entries are kept in the buffer before the purpose card opens on the movement's ID.
        // The purpose can therefore be saved before the movement is.
        f.storeReadable();
        runPurposeForm(s, &f, t.rec().ID);
    });

    // A number another workstation took since the form opened is taken again (with the
    // purpose already entered under it).
    f.setValidateHook([&s, &t, request] {
        // Only an insert is renumbered, and only when its reserved ID is already in the file. For
        // example, if 57 was taken elsewhere, the next ID (say 58) is reserved and the purpose
        // moves from 57 to 58.
        if (request != Request::Insert || !idTaken(s, t.rec().ID))
            return true;
        const std::int32_t id = nextMovementId(s.store);
        // No new number can be had, so validation fails and the form does not save.
        if (id < 0)
            return false;
        movePurpose(s, t.rec().ID, id);
        t.rec().ID = id;
        return true;
    });

    const Response r = f.run();
    // A saved movement passes its date and return date to rememberReturnTerm in the profile, the
    // same profile returnTerm reads for new movements.
    if (r == Response::Completed)
        rememberReturnTerm(s.store.profile(), t.rec().DATE, t.rec().DATE_RET);
    else if (request == Request::Insert && !idTaken(s, t.rec().ID))
        // A purpose entered for a movement that was not saved would be found by the next one.
        movePurpose(s, t.rec().ID, 0);
    return r;
}

bool printMovement(MoneySession& s, QWidget* parent, MovementTab tab)
{
    // Without a report viewer, printing stops with a message before any template is read.
    if (!hasReportViewer()) {
        notifyError(s.store.messages(), QStringLiteral("Просмотр отчетов недоступен: отчет не может быть показан."));
        return false;
    }
    const templates::TemplateChoice choice = templates::rememberedTemplate(s.store, kKassa);
    auto& t = s.store.open<store::KASSA>();
    // The template kind depends on the remembered template number and on the movement in the
    // buffer.
    const std::string_view kind = movementTemplateKind(choice.number, t.rec());
    templates::PrintContext ctx = s.printContext();
    ctx.fontNumber = choice.fontSize;
    ctx.landscape = choice.landscape;
    runtime::Report report;
    // The tab, cast to its number, tells the template which selection to print.
    const auto result = templates::PrintTemplate(static_cast<std::int16_t>(tab),
                                                 templates::templateFileName(kind, choice.number), ctx, s.store, report);
    // Returns false when there is no template file or the run began no report.
    if (result == templates::PrintResult::NoTemplate || !report.begun())
        return false;
    return showReport(parent, report, QString::fromStdString(templates::templateFileName(kind, choice.number)));
}

Response openMovementList(MoneySession& s, QWidget* parent, Request request, std::optional<store::KASSA>* chosen)
{
    // The list and the card share the KASSA table opened here, so the card works on the list's
    // buffer.
    auto& t = s.store.open<store::KASSA>();
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Оплата товара, расходы , доходы"));
    w.setObjectName(QStringLiteral("MovementList"));
    w.setPositionSection("BrowseKassa");
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    w.setLocatorPrompt(QStringLiteral("ФИО(фирма):"));

    // The two tabs of one day read that day only (the filter says as much); the locator types
    // into the payer's name, the key's component after the date.
    const KeyRange today{1, [&s](void* r) { static_cast<store::KASSA*>(r)->DATE = s.date; }, {}};
    // The "Дата" tab reads the day of the movement that was highlighted, through DATE_KAS.
    const KeyRange chosenDay{1, [&s](void* r) { static_cast<store::KASSA*>(r)->DATE = s.DATE_KAS; }, {}};
    const auto filter = [](MovementTab tab) { return std::string(movementFilter(tab)); };
    w.addTab({QStringLiteral("Сегодня"), {}, "KAS:KEY_DATE", today,
              filter(MovementTab::Today), "KAS:NAME"});
    // A storekeeper gets the "Сегодня" tab only.
    if (!s.storekeeper) {
        w.addTab({QStringLiteral("Все"), {}, "KAS:KEY_DATE", {}, filter(MovementTab::All), {}});
        w.addTab({QStringLiteral("Плат./Пол."), {}, "KAS:KEY_DATE", {},
                  filter(MovementTab::Payer), {}});
        w.addTab({QStringLiteral("Дата"), {}, "KAS:KEY_DATE", chosenDay,
                  filter(MovementTab::Date), "KAS:NAME"});
        w.addTab({QStringLiteral("Возврат"), {}, "KAS:KEY_DATE", {},
                  filter(MovementTab::Return), {}});
        w.addTab({QStringLiteral("Тип"), {}, "KAS:KEY_DATE", {}, filter(MovementTab::Type), {}});
        w.addTab({QStringLiteral("Товар/Услуга"), {}, "KAS:KEY_DATE", {},
                  filter(MovementTab::Goods), {}});
        w.addTab({QStringLiteral("За месяц"), {}, "KAS:KEY_DATE", {},
                  filter(MovementTab::Month), {}});
    }
    w.setColumns({{QStringLiteral("Дата"), "KAS:DATE", "@d6.", {}, false},
                  {QStringLiteral("Плательщик/Получатель"), "KAS:NAME", "s30", {}, false},
                  {QStringLiteral("Выдано"), "KAS:SUMMA", "n-_13.2B", {}, false},
                  {QStringLiteral("Получено"), "KAS:SUMMA1", "n-_13.2B", {}, false},
                  {QStringLiteral("Тип дохода/затрат"), "KAS:NAME1", "s30", {}, false},
                  {QStringLiteral("Товар/Услуга"), "KAS:NAME2", "s30", {}, false},
                  {QStringLiteral("Документ"), "KAS:DOCUMENT", "s30", {}, false},
                  {QStringLiteral("Примечание"), "KAS:DESCRIPTOR", "s30", {}, false},
                  {QStringLiteral("Дата воз."), "KAS:DATE_RET", "@d6.", {}, false}});
    // What counts nowhere is shown, in grey (only "Сегодня" shows it).
    w.setRowStyle([](const void* r) {
        RowStyle style;
        // Movements that countsInTotals rejects are drawn in dark grey.
        if (!countsInTotals(*static_cast<const store::KASSA*>(r)))
            style.foreground = QColor(Qt::darkGray);
        return style;
    });

    tip(w.insertButton(), "&Добавить", "добавить новую запись");
    tip(w.changeButton(), "&Изменить", "изменить данные");
    tip(w.deleteButton(), "&Стереть", "стереть запись");
    tip(w.selectButton(), "&Выбрать", "нажми для выбора");
    tip(w.closeButton(), "Закрыть", "вернуться");
    auto* print = new QPushButton(&w);
    print->setObjectName(QStringLiteral("print"));
    tip(print, "&Печать", "");
    print->setEnabled(hasReportViewer());
    w.addButton(print);
    auto* editor = new QPushButton(&w);
    editor->setObjectName(QStringLiteral("editor"));
    tip(editor, "Редактор", "редактировать выбранный шаблон");
    w.addButton(editor);
    auto* choose = new QPushButton(&w);
    choose->setObjectName(QStringLiteral("template"));
    const auto showChoice = [&s, choose] {
        const int number = templates::rememberedTemplate(s.store, kKassa).number;
        // Template numbers below 50 are labelled "Документ" and the rest "Список"; for example, 12
        // gives "Документ" and 50 gives "Список".
        tip(choose, number < 50 ? "Документ" : "Список", "");
    };
    showChoice();
    w.addButton(choose);
    // A storekeeper cannot edit templates, so the editor button is hidden.
    if (s.storekeeper)
        editor->hide();

    auto* account = new QLabel(QStringLiteral("Счет: ") + qs(s.kasName), &w);
    account->setObjectName(QStringLiteral("account"));
    auto* count = new QLabel(&w);
    count->setObjectName(QStringLiteral("count"));
    auto* paid = new QLabel(&w);
    paid->setObjectName(QStringLiteral("paid"));
    auto* received = new QLabel(&w);
    received->setObjectName(QStringLiteral("received"));
    auto* difference = new QLabel(&w);
    difference->setObjectName(QStringLiteral("difference"));
    w.footer()->addWidget(account);
    w.footer()->addWidget(count);
    w.footer()->addStretch();
    w.footer()->addWidget(new QLabel(QStringLiteral("Итого:"), &w));
    for (QLabel* total : {paid, received, difference}) {
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        total->setFrameShape(QFrame::StyledPanel);
        // Each total label is at least fifteen digit widths wide.
        total->setMinimumWidth(total->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 15);
        w.footer()->addWidget(total);
    }
    paid->setToolTip(QStringLiteral("Выдано"));
    received->setToolTip(QStringLiteral("Получено"));
    difference->setToolTip(QStringLiteral("Получено - Выдано"));

    const auto tabOf = [&w, &s] {
        // Tabs are added in MovementTab order, so tab index 0 ("Сегодня") maps to value 1 and so
        // on. A storekeeper has only that tab.
        return s.storekeeper ? MovementTab::Today : static_cast<MovementTab>(w.currentTab() + 1);
    };
    w.setTotals([&s, tabOf, paid, received, difference, count](ListWindow&) {
        const MovementTotals totals = movementTotals(s.store, tabOf(), selectionOf(s));
        // A negative count leaves the footer as it was.
        if (totals.shown < 0)
            return;
        paid->setText(amountText(totals.paid));
        received->setText(amountText(totals.received));
        difference->setText(amountText(totals.difference()));
        count->setText(QStringLiteral("Записей: %1").arg(totals.shown));
    });
    // The tabs compare with the movement highlighted when they are chosen: the values follow
    // the highlight (on a tab of one payer, date, type, goods or month every row has the same
    // value there, so following it changes nothing on that tab).
    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&s, &w](const QModelIndex& current) {
                         // Ignores an invalid index or a row past the model's end.
                         if (!current.isValid() || current.row() >= w.model()->rowCount())
                             return;
                         const auto& k = *static_cast<const store::KASSA*>(w.model()->record(current.row()));
                         s.NAME_KAS = k.NAME.view();
                         s.DATE_KAS = k.DATE;
                         s.NAME1_KAS = k.NAME1.view();
                         s.NAME2_KAS = k.NAME2.view();
                     });
    QObject::connect(print, &QPushButton::clicked, &w, [&s, &w, tabOf] {
        // A list prints from the first movement of its selection; an order needs one.
        if (w.currentToBuffer() || templates::rememberedTemplate(s.store, kKassa).number >= 50)
            printMovement(s, &w, tabOf());
    });
    QObject::connect(editor, &QPushButton::clicked, &w, [&s] {
        templates::EditTemplate(s.store, kKassa, templates::rememberedTemplate(s.store, kKassa).number, s.programDirs);
    });
    QObject::connect(choose, &QPushButton::clicked, &w, [&s, &w, showChoice] {
        templates::ui::ChooseTemplate(s.store, kKassa, &w, s.programDirs);
        showChoice();
    });

    // The list's insert, change and delete requests go to the movement card over the same buffer.
    w.setForm([&s, &w](Request r) { return runMovementForm(s, &w, r); });
    w.setRequest(request);
    w.exec();
    // The chosen movement is copied out by value after the window closes.
    if (chosen)
        *chosen = w.chosen<store::KASSA>();
    return w.response();
}

} // namespace zolvar::money::ui
