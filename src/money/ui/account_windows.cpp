/*
 * Builds the accounts, types and daily-balances windows on the generic ListWindow and FormWindow,
 * over the NKASSA, TYPEID and PKASSA tables opened from the session's store. Each list hands its
 * form in through setForm, so Insert, Change and Delete from a list come back into runAccountForm,
 * runTypeForm or runBalanceForm with the list as parent. The session is the shared state: choosing
 * an account writes KASNUMBER and kasName, and the balances list reads them, with Beg_date and
 * End_date, for its key range, filter, total and report. An account is deleted only after a scan
 * of the movements finds none naming it.
 */
#include "money/ui/account_windows.h"

#include "money/balances.h"
#include "money/ui/record_delete.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/report_viewer.h"
#include "widgets/value_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zolvar::money::ui {

using namespace widgets;
using namespace platform::isam;
namespace cp = platform::cp1251;

namespace {

// Clips the Windows-1251 text with runtime::clip, then converts it to UTF-8 for the QString, so
// stored names show correctly in Qt labels.
QString qs(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(runtime::clip(cp1251))); }

// The tooltip is touched only when tipText is non-null: nullptr leaves any existing tooltip, while
// "" clears it.
void tip(QPushButton* b, const char* text, const char* tipText = nullptr)
{
    b->setText(QString::fromUtf8(text));
    if (tipText)
        b->setToolTip(QString::fromUtf8(tipText));
}

// Rounds to two places before handing a real to the picture, then trims the padding the picture
// adds, so the label or cell holds just the formatted number.
QString amountText(runtime::Amount a, const char* picture)
{
    return QString::fromStdString(runtime::Picture(picture).format(a.roundedTo(2).toReal())).trimmed();
}

/** "Итого" of an account or a type: received − paid out, exact. */
template <class Record>
QString totalOf(const void* r)
{
    // The list passes its row buffer as void*, so Record must match the table of that list and
    // have SUMMA_I and SUMMA_D.
    const auto& rec = *static_cast<const Record*>(r);
    // Both sums become Amount before subtracting so the difference is exact: received 150.10 and
    // paid 40.05 give 110.05, with no floating-point remainder.
    return amountText(runtime::Amount::fromReal(rec.SUMMA_I) - runtime::Amount::fromReal(rec.SUMMA_D), "n-_14.2B");
}

// Reads KASSA from before its first record, one record at a time, and stops at the first movement
// on this account. The loop ends on the first status other than NoError, whether end of file or a
// read failure, and both give false.
bool accountInUse(store::DataStore& store, std::int32_t account)
{
    auto& t = store.open<store::KASSA>();
    IsamFile& f = t.file();
    store::KASSA k;
    int rc = f.setBefore(-1);
    while (rc == NoError && (rc = f.next(&k)) == NoError)
        if (k.KASNUMBER == account)
            return true;
    return false;
}

/** Another account of this name (letter case ignored, as the name key compares). */
bool nameTaken(store::DataStore& store, std::string_view name, std::int32_t self)
{
    // Skipping the record with the same NUMBER lets an account be saved again under its own name;
    // for a new record this relies on the number given to it before validation.
    auto& t = store.open<store::NKASSA>();
    IsamFile& f = t.file();
    store::NKASSA a;
    int rc = f.setBefore(-1);
    // Both sides are clipped and upper-cased, so "Касса" and "КАССА " count as the same name.
    const std::string wanted = cp::upper(runtime::clip(name));
    while (rc == NoError && (rc = f.next(&a)) == NoError)
        if (a.NUMBER != self && cp::upper(runtime::clip(a.NAME.view())) == wanted)
            return true;
    return false;
}

// A refusal returns Cancelled without putting the delete question; otherwise deleteAsked asks and
// deletes.
Response deleteAccount(MoneySession& s, store::Table<store::NKASSA>& t)
{
    if (accountInUse(s.store, t.rec().NUMBER)) {
        notifyError(s.store.messages(),
                    QStringLiteral("Счет указан в движениях денег. Удалить его нельзя."));
        return Response::Cancelled;
    }
    return deleteAsked(s.store, t);
}

// Changes or deletes a PKASSA record already in the buffer; only the two sums can be edited.
// Insert never arrives here, because the balances list's form hook cancels it.
Response runBalanceForm(MoneySession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::PKASSA>();
    FormWindow f(s.store, t, request, parent);
    f.setWindowTitle(request == Request::Delete ? QStringLiteral("Удаление записи")
                                                : QStringLiteral("Редактирование данных"));
    f.setObjectName(QStringLiteral("BalanceForm"));
    f.addField("PKA:DATE", QStringLiteral("Дата:"), "@d6.");
    f.addField("PKA:SUMMA_CALC", QStringLiteral("Сумма посчитано:"), "n-_13.2");
    f.addField("PKA:SUMMA_REAL", QStringLiteral("Сумма реально:"), "n-_13.2");
    // The day and the account are the record's key: a balance of another day is another record.
    f.setFieldEnabled("PKA:DATE", false);
    return f.run();
}

} // namespace

// Delete goes straight to deleteAccount, without showing the form.
Response runAccountForm(MoneySession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::NKASSA>();
    if (request == Request::Delete)
        return deleteAccount(s, t);
    FormWindow f(s.store, t, request, parent);
    f.setWindowTitle(QStringLiteral("Ввод названия счета"));
    f.setObjectName(QStringLiteral("AccountForm"));
    f.addField("NKA:NAME", QStringLiteral("Название"), "s20");
    // The hook captures the session and table by reference; both outlive f.run(), which is the
    // only time it is called.
    f.setValidateHook([&s, &t] {
        if (runtime::clip(t.rec().NAME.view()).empty()) {
            notifyError(s.store.messages(), QStringLiteral("Введите название счета."));
            return false;
        }
        // Accounts are found by name (the cash desk, zolvar-admin balances --account): two of
        // one name would make one of them unreachable.
        if (nameTaken(s.store, t.rec().NAME.view(), t.rec().NUMBER)) {
            notifyError(s.store.messages(), QStringLiteral("Счет с таким названием уже есть."));
            return false;
        }
        return true;
    });
    // The form keeps only the address of this Numbering, so it must stay alive until f.run()
    // returns, as it does here on the stack.
    store::Numbering numbering(s.store, t, store::NKASSA::layout().keyIndex("KEY_NUMBER"));
    f.setNumbering(&numbering);
    const Response r = f.run();
    // The current account's name follows a change of it.
    if (r == Response::Completed && t.rec().NUMBER == s.KASNUMBER)
        s.kasName = std::string(runtime::clip(t.rec().NAME.view()));
    return r;
}

// On Insert the account goes into the buffer before the form is built, so the new type belongs to
// it; Change and Delete keep the account the record already has, since only TYP:GROUP is a field.
Response runTypeForm(MoneySession& s, QWidget* parent, Request request, std::int32_t account)
{
    auto& t = s.store.open<store::TYPEID>();
    if (request == Request::Insert)
        t.rec().KASNUMBER = account;
    FormWindow f(s.store, t, request, parent);
    f.setWindowTitle(QStringLiteral("Тип затрат и доходов"));
    f.setObjectName(QStringLiteral("TypeForm"));
    f.addField("TYP:GROUP", QStringLiteral("Наименование:"), "s30");
    f.setValidateHook([&s, &t] {
        if (runtime::clip(t.rec().GROUP.view()).empty()) {
            notifyError(s.store.messages(), QStringLiteral("Введите наименование типа."));
            return false;
        }
        return true;
    });
    return f.run();
}

// Browses with Request::None by default; `chosen` is written only when a pointer is given, and is
// empty when nothing was picked.
Response openTypeList(MoneySession& s, QWidget* parent, std::int32_t account, Request request,
                      std::optional<store::TYPEID>* chosen)
{
    auto& t = s.store.open<store::TYPEID>();
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Типы затрат и доходов"));
    w.setObjectName(QStringLiteral("TypeList"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    // The types of one account: the leading component of the type key.
    w.addTab({QStringLiteral("по типам затрат, доходов"), {}, "TYP:KEY_NAME",
              KeyRange{1, [account](void* r) { static_cast<store::TYPEID*>(r)->KASNUMBER = account; }, {}}, {}, {}});
    // "Итого" is bound to TYP:SUMMA_I for its number alignment, but its text comes from totalOf,
    // received minus paid out.
    w.setColumns({{QStringLiteral("Название"), "TYP:GROUP", "s30", {}, false},
                  {QStringLiteral("Итого"), "TYP:SUMMA_I", "n-_14.2B", totalOf<store::TYPEID>, false}});
    tip(w.insertButton(), "&Добавить");
    tip(w.changeButton(), "&Изменить");
    tip(w.deleteButton(), "&Стереть");
    tip(w.selectButton(), "&Выбрать");
    tip(w.closeButton(), "Закрыть");
    // Passing `account` through the form hook makes every type added from this list a type of that
    // account.
    w.setForm([&s, &w, account](Request r) { return runTypeForm(s, &w, r, account); });
    w.setRequest(request);
    w.exec();
    if (chosen)
        *chosen = w.chosen<store::TYPEID>();
    return w.response();
}

// The list always runs as Select. Whatever is picked becomes the session's current account, even
// when the caller passes no `chosen`.
Response openAccountList(MoneySession& s, QWidget* parent, std::optional<store::NKASSA>* chosen)
{
    auto& t = s.store.open<store::NKASSA>();
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Список счетов"));
    w.setObjectName(QStringLiteral("AccountList"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    w.addTab({{}, {}, "NKA:KEY_NUMBER", {}, {}, {}});
    w.setColumns({{QStringLiteral("No"), "NKA:NUMBER", "n04", {}, false},
                  {QStringLiteral("Название"), "NKA:NAME", "s20", {}, false},
                  {QStringLiteral("Итого"), "NKA:SUMMA_I", "n-_14.2B", totalOf<store::NKASSA>, false}});
    // The empty tip clears any tooltip the select button had.
    tip(w.selectButton(), "&Выбрать", "");
    tip(w.insertButton(), "&Добавить");
    tip(w.changeButton(), "&Изменить");
    tip(w.deleteButton(), "&Стереть");
    tip(w.closeButton(), "Закрыть");
    auto* details = new QPushButton(&w);
    details->setObjectName(QStringLiteral("details"));
    tip(details, "&Подробно", "по типам затрат, доходов");
    w.addButton(details);
    QObject::connect(details, &QPushButton::clicked, &w, [&s, &w] {
        // currentToBuffer loads the highlighted row into the NKASSA buffer; with nothing
        // highlighted it fails and no types list opens.
        if (!w.currentToBuffer())
            return;
        // The number is read back from the table's buffer just loaded, not from the view.
        const std::int32_t account = s.store.table<store::NKASSA>().rec().NUMBER;
        openTypeList(s, &w, account);
    });
    w.setForm([&s, &w](Request r) { return runAccountForm(s, &w, r); });
    w.setRequest(Request::Select);
    w.exec();
    const auto picked = w.chosen<store::NKASSA>();
    if (picked) {
        s.KASNUMBER = picked->NUMBER;
        s.kasName = std::string(runtime::clip(picked->NAME.view()));
    }
    if (chosen)
        *chosen = picked;
    return w.response();
}

// Returns false without a report both when no viewer is registered and when writeBalancesReport
// fails; otherwise it returns what showReport gives.
bool printBalances(MoneySession& s, QWidget* parent, bool all)
{
    if (!hasReportViewer()) {
        notifyError(s.store.messages(), QStringLiteral("Просмотр отчетов недоступен: отчет не может быть показан."));
        return false;
    }
    BalancesReportRequest request;
    // The view is {account, all records, period start, period end}; with `all` true the period is
    // passed but the report covers every record.
    request.view = {s.KASNUMBER, all, s.Beg_date, s.End_date};
    request.accountName = s.kasName;
    request.format = s.reportFormat;
    runtime::Report report;
    if (!writeBalancesReport(s.store, request, report))
        return false;
    return showReport(parent, report, QStringLiteral("Остатки"));
}

// The period starts empty only when zero: Beg_date then becomes 1 January of the working date's
// year and End_date the working date itself, so a working date in March shows January through that
// day.
Response openBalanceList(MoneySession& s, QWidget* parent, Request request, std::optional<store::PKASSA>* chosen)
{
    auto& t = s.store.open<store::PKASSA>();
    if (s.Beg_date == 0)
        s.Beg_date = runtime::makeDate(runtime::yearOf(s.date), 1, 1);
    if (s.End_date == 0)
        s.End_date = s.date;
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Остатки по счету"));
    w.setObjectName(QStringLiteral("BalanceList"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    // The lambda reads KASNUMBER by reference each time the range is built, so both tabs always
    // follow the current account.
    const KeyRange account{1, [&s](void* r) { static_cast<store::PKASSA*>(r)->ID = s.KASNUMBER; }, {}};
    w.addTab({QStringLiteral("Все"), {}, "PKA:KEY_ID_DATE", account, "PKA:ID = GLO:KASNUMBER", {}});
    // Tab 0 is "Все" and tab 1 "За период"; the code below tells them apart by these indexes.
    w.addTab({QStringLiteral("За период"), {}, "PKA:KEY_ID_DATE", account,
              "PKA:ID = GLO:KASNUMBER AND (PKA:DATE >= GLO:Beg_date AND PKA:DATE <= GLO:End_date)", {}});
    w.setColumns({{QStringLiteral("Дата"), "PKA:DATE", "@d6.", {}, false},
                  {QStringLiteral("Сумма"), "PKA:SUMMA_CALC", "n-_14.2B", {}, false},
                  {QStringLiteral("Сумма(реально)"), "PKA:SUMMA_REAL", "n-_14.2B", {}, false}});
    tip(w.changeButton(), "&Изменить");
    tip(w.deleteButton(), "&Стереть");
    tip(w.selectButton(), "&Выбрать");
    tip(w.closeButton(), "Закрыть");
    // Balances are written by the computations; the list changes and deletes them only.
    w.insertButton()->hide();
    w.setInsertAllowed(false);
    auto* print = new QPushButton(&w);
    print->setObjectName(QStringLiteral("print"));
    tip(print, "&Печать", "");
    // Without a registered viewer the button stays disabled; printBalances checks the viewer again
    // on its own.
    print->setEnabled(hasReportViewer());
    w.addButton(print);

    auto* account_ = new QLabel(QStringLiteral("Счет: ") + qs(s.kasName), &w);
    account_->setObjectName(QStringLiteral("account"));
    auto* from = new ValueEdit("@d6.", &w);
    from->setObjectName(QStringLiteral("from"));
    auto* to = new ValueEdit("@d6.", &w);
    to->setObjectName(QStringLiteral("to"));
    from->setValue(s.Beg_date);
    to->setValue(s.End_date);
    for (auto* e : {from, to})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    auto* total = new QLabel(&w);
    total->setObjectName(QStringLiteral("total"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setMinimumWidth(total->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 15);
    w.footer()->addWidget(account_);
    w.footer()->addWidget(new QLabel(QStringLiteral("Период с:"), &w));
    w.footer()->addWidget(from);
    w.footer()->addWidget(new QLabel(QStringLiteral("по:"), &w));
    w.footer()->addWidget(to);
    w.footer()->addStretch();
    w.footer()->addWidget(new QLabel(QStringLiteral("Недостача:"), &w));
    w.footer()->addWidget(total);
    // Writes the entered date into the session field given by reference and refreshes only on "За
    // период", the one tab whose filter uses the period. An unchanged value returns without a
    // refresh.
    const auto periodEntered = [&s, &w](ValueEdit* e, std::int32_t& target) {
        const auto v = e->value();
        if (!v) {
            // The message box takes the focus, which finishes the editing once more.
            static bool refusing = false;
            if (refusing)
                return;
            refusing = true;
            refuse(s.store.messages(), e, QStringLiteral("Период"), e->takes());
            refusing = false;
            return;
        }
        if (static_cast<std::int32_t>(*v) == target)
            return;
        target = static_cast<std::int32_t>(*v);
        if (w.currentTab() == 1)
            w.refresh();
    };
    // periodEntered is captured by copy; the target is the session's own Beg_date or End_date.
    QObject::connect(from, &QLineEdit::editingFinished, &w, [periodEntered, from, &s] { periodEntered(from, s.Beg_date); });
    QObject::connect(to, &QLineEdit::editingFinished, &w, [periodEntered, to, &s] { periodEntered(to, s.End_date); });
    // The total covers all records on tab 0 and the period on tab 1; if shortageTotal fails, the
    // previous text stays.
    w.setTotals([&s, total](ListWindow& list) {
        runtime::Amount sum;
        if (shortageTotal(s.store, {s.KASNUMBER, list.currentTab() == 0, s.Beg_date, s.End_date}, sum))
            total->setText(amountText(sum, "n-_15.2B"));
    });
    // Prints all records from "Все" and the session's period from "За период".
    QObject::connect(print, &QPushButton::clicked, &w, [&s, &w] { printBalances(s, &w, w.currentTab() == 0); });
    w.setForm([&s, &w](Request r) {
        // Insert is refused here as well as by the hidden button, so no balance record is ever
        // made from this list.
        if (r == Request::Insert)
            return Response::Cancelled;
        return runBalanceForm(s, &w, r);
    });
    w.setRequest(request);
    w.exec();
    if (chosen)
        *chosen = w.chosen<store::PKASSA>();
    return w.response();
}

} // namespace zolvar::money::ui
