/*
 * Runs the receipt windows, each opened from the one above it. The receipts list over IINCRASE
 * opens the header form. The header's lines button opens the INCRASE lines of the header's DOCID,
 * and their forms edit one line through ReceiptLineEditor. The session carries the working date,
 * the current client in the PRIVAT buffer, the ditto memories and the lines-changed flag between
 * these windows. Header sums are taken from the lines each time the lines list closes, and a
 * number reserved for a new header is released unless the form completes.
 */
#include "documents/ui/receipt_windows.h"

#include "documents/document_header.h"
#include "documents/header_operations.h"
#include "documents/receipt_line_editor.h"
#include "documents/ui/document_list.h"
#include "documents/ui/document_template.h"
#include "documents/ui/form_parts.h"
#include "documents/ui/line_form_parts.h"
#include "goods/ui/card_windows.h"
#include "goods/ui/reference_windows.h"
#include "goods/ui/stock_windows.h"
#include "money/ui/client_windows.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <map>

namespace zolvar::documents::ui {

using namespace widgets;
using platform::isam::IsamFile;
using platform::isam::NoError;
using platform::isam::RecordNotAvailable;
using runtime::Amount;

namespace {

// ---- the receipts list --------------------------------------------------------------------

enum class ReceiptTab { Today, All, Supplier, Date, Payable };

/** The supplier and the date of the document highlighted last: the "Поставщик" and "Дата"
 *  tabs show the documents of these. */
struct Followed {
    // NAME_IDX of the highlighted document's supplier; 0 until a row is highlighted.
    std::int16_t supplier = 0;
    std::int32_t date = 0;
};

struct ReceiptListTotals {
    Amount summa;
    Amount summa1;
    int count = 0;
};

/** The totals of the documents a tab shows, walked in the tab's key from its range's start. */
ReceiptListTotals listTotals(DocumentSession& s, ReceiptTab tab, const Followed& followed)
{
    // The sums are added as Amount from each record's real fields and given back as reals only for
    // display.
    ReceiptListTotals totals;
    auto& t = s.store.open<store::IINCRASE>();
    IsamFile& f = t.file();
    const auto& layout = store::IINCRASE::layout();
    store::IINCRASE r;
    f.clearRecord(&r);
    // KEY_DATE is walked by default; only the Supplier tab switches to KEY_PRV.
    int key = layout.keyIndex("KEY_DATE");
    // inRange ends the walk at the first record outside the range, while passes only skips a
    // record; Payable therefore reads the whole date key and counts just the records whose
    // DATE_RET is the working date.
    std::function<bool(const store::IINCRASE&)> inRange = [](const store::IINCRASE&) { return true; };
    std::function<bool(const store::IINCRASE&)> passes = [](const store::IINCRASE&) { return true; };
    switch (tab) {
    case ReceiptTab::Today:
    case ReceiptTab::Date: {
        const std::int32_t day = tab == ReceiptTab::Today ? s.workDate : followed.date;
        r.DATE = day;
        inRange = [day](const store::IINCRASE& x) { return x.DATE == day; };
        break;
    }
    case ReceiptTab::Supplier: {
        key = layout.keyIndex("KEY_PRV");
        const std::int16_t id = followed.supplier;
        r.PRV_IDX = id;
        inRange = [id](const store::IINCRASE& x) { return x.PRV_IDX == id; };
        break;
    }
    case ReceiptTab::Payable: {
        const std::int32_t day = s.workDate;
        passes = [day](const store::IINCRASE& x) { return x.DATE_RET == day; };
        break;
    }
    case ReceiptTab::All: break;
    }
    // All and Payable start before the first key. The other tabs position at the key fields set in
    // r: Today with working date D starts at the first record of D, and the walk stops at the
    // first later date.
    int rc = tab == ReceiptTab::All || tab == ReceiptTab::Payable ? f.setBefore(key) : f.setAt(key, &r);
    // The loop ends on a positioning or read error, at the end of the file, or at the first record
    // out of range.
    while (rc == NoError && (rc = f.next(&r)) == NoError && inRange(r)) {
        if (!passes(r))
            continue;
        totals.summa += Amount::fromReal(r.SUMMA);
        totals.summa1 += Amount::fromReal(r.SUMMA1);
        ++totals.count;
    }
    return totals;
}

} // namespace

Response openReceiptList(DocumentSession& s, QWidget* parent, Request request, std::optional<store::IINCRASE>* chosen)
{
    // The lines and client tables are opened here for the header form and the supplier column.
    auto& t = s.store.open<store::IINCRASE>();
    s.store.open<store::INCRASE>();
    s.store.open<store::PRIVAT>();
    moveStorekeeperDate(s);

    ListWindow w(s.store, t, parent);
    w.setObjectName(QStringLiteral("ReceiptList"));
    w.setWindowTitle(QStringLiteral("Поступление товара"));
    w.setPositionSection("BrowseIInCrase");
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);

    auto followed = std::make_shared<Followed>();
    // The range fills DATE by calling day when the list applies it, so Сегодня follows changes to
    // workDate and Дата follows the highlighted row.
    auto byDate = [](std::function<std::int32_t()> day) {
        return KeyRange{1, [day](void* r) { static_cast<store::IINCRASE*>(r)->DATE = day(); }, {}};
    };
    w.addTab({QStringLiteral("Сегодня"), QStringLiteral("только на сегодня"), "IIN:KEY_DATE",
              byDate([&s] { return s.workDate; }), {}, {}});
    // A storekeeper gets only today's tab; the other tabs and the period label are for other
    // users.
    if (!s.storekeeper) {
        w.addTab({QStringLiteral("Все"), QStringLiteral("за весь период"), "IIN:KEY_DATE", {}, {}, {}});
        w.addTab({QStringLiteral("Поставщик"), QStringLiteral("только для выбранного поставщика"), "IIN:KEY_PRV",
                  KeyRange{1, [followed](void* r) { static_cast<store::IINCRASE*>(r)->PRV_IDX = followed->supplier; },
                           {}},
                  {}, {}});
        w.addTab({QStringLiteral("Дата"), QStringLiteral("только на выбранную дату"), "IIN:KEY_DATE",
                  byDate([followed] { return followed->date; }), {}, {}});
        // Оплатить has no key range and filters by the expression, whose GLO:DATE comes from the
        // globals set above.
        w.addTab({QStringLiteral("Оплатить"), QStringLiteral("нужно оплатить сегодня"), "IIN:KEY_DATE", {},
                  "IIN:DATE_RET = GLO:DATE", {}});
    }

    // Supplier names are read once per client while the list is open.
    auto names = std::make_shared<std::map<std::int16_t, QString>>();
    ListColumn supplier = clientNameColumn(s.store, QStringLiteral("Поставщик"),
        [](const void* rec) { return static_cast<const store::IINCRASE*>(rec)->PRV_IDX; }, names);
    w.setColumns({{QStringLiteral("No док."), "IIN:DOCNUMBER", "s8", {}, false},
                  {QStringLiteral("Дата"), "IIN:DATE", "d6.", {}, false},
                  {QStringLiteral("Сумма з."), "IIN:SUMMA", "n-13.2B", {}, false},
                  {QStringLiteral("Сумма п."), "IIN:SUMMA1", "n-13.2B", {}, false},
                  supplier,
                  {QStringLiteral("Документ"), "IIN:DOCUMENT", "s30", {}, false},
                  {QStringLiteral("Примечание"), "IIN:DESCRIPTOR", "s30", {}, false}});

    // Under the list: period, working date, totals, count, template.
    auto label = [&w](const char* name) { return footerLabel(w, name); };
    QLabel* period = label("period");
    QLabel* workDate = label("workDate");
    QLabel* summa = label("totalPurchase");
    QLabel* summa1 = label("totalRetail");
    QLabel* count = label("count");
    QLabel* templateName = label("templateName");
    period->setText(periodText(s.periodBegin, s.periodEnd));
    period->setVisible(!s.storekeeper);
    auto* footer = w.footer();
    footer->addWidget(period);
    footer->addWidget(workDate);
    footer->addWidget(summa);
    footer->addWidget(summa1);
    footer->addWidget(count);
    footer->addStretch();
    footer->addWidget(templateName);

    // Runs at every refresh: it empties the supplier-name cache and recounts the totals for the
    // tab in view.
    w.setTotals([&s, followed, names, workDate, summa, summa1, count, request](ListWindow& list) {
        names->clear();
        workDate->setText(QString::fromStdString(runtime::formatPicture(s.workDate, "d6.")));
        // The tab index is cast to ReceiptTab, so the addTab order must match the enum: Today,
        // All, Supplier, Date, Payable.
        const ReceiptListTotals tot = listTotals(s, static_cast<ReceiptTab>(list.currentTab()), *followed);
        summa->setText(pictureText(tot.summa.toReal(), "n-_15.2B"));
        summa1->setText(pictureText(tot.summa1.toReal(), "n-_15.2B"));
        count->setText(pictureText(tot.count, "n_6"));
        // Выбрать works only for a Select request and only when the list has rows.
        list.selectButton()->setEnabled(request == Request::Select && list.model()->rowCount() > 0);
    });
    // Highlighting a row follows its date and supplier and makes that supplier the current client,
    // which the Поставщик and Дата tabs and a new header's default supplier then use.
    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&s, &w, followed](const QModelIndex& current) {
                         // An invalid index or a row past the model's end is ignored.
                         if (!current.isValid() || current.row() >= w.model()->rowCount())
                             return;
                         const auto* r = static_cast<const store::IINCRASE*>(w.model()->record(current.row()));
                         followed->date = r->DATE;
                         // The PRIVAT buffer is reloaded only when the supplier changed or the
                         // buffer holds another client, which spares a lookup on each move within
                         // one supplier's documents.
                         if (followed->supplier != r->PRV_IDX || s.store.table<store::PRIVAT>().rec().NAME_IDX != r->PRV_IDX)
                             makeCurrentClient(s.store, r->PRV_IDX);
                         followed->supplier = r->PRV_IDX;
                     });

    setButtonText(w.insertButton(), "&Добавить", "добавить новую");
    setButtonText(w.changeButton(), "&Изменить", "изменить выбранную");
    setButtonText(w.deleteButton(), "&Стереть", "стереть выбранную");
    setButtonText(w.closeButton(), "Закрыть", "закончить с поступлением товара");
    setButtonText(w.selectButton(), "&Выбрать", "");
    DocumentTemplate tpl(s, "factin");
    addTemplateButtons(w, s, tpl, templateName);

    w.setForm([&s, &w](Request r) { return runReceiptHeaderForm(s, &w, r); });
    w.setRequest(request);
    w.resize(900, 520);
    w.exec();
    // The template number is written back once the window closes, whatever the response.
    tpl.remember();
    // chosen is optional; when given, it receives the list's chosen record, if there is one.
    if (chosen)
        *chosen = w.chosen<store::IINCRASE>();
    return w.response();
}

// ---- the header form ----------------------------------------------------------------------

Response runReceiptHeaderForm(DocumentSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::IINCRASE>();
    s.store.open<store::INCRASE>();
    platform::Profile& profile = s.store.profile();

    // Numbering reserves document ids on KEY_DOCID; a new header's reservation is kept only after
    // a save.
    store::Numbering numbering(s.store, t, store::IINCRASE::layout().keyIndex("KEY_DOCID"));
    numbering.setAttemptsBeforeQuestion(3);
    if (request == Request::Insert) {
        // For a new receipt the buffer gets defaults. With working date D and a remembered
        // IncDateReturn of 7 (also the default when none is stored), DATE is D and DATE_RET is
        // D+7.
        t.clearBuffer();
        store::IINCRASE& h = t.rec();
        h.DATE = s.workDate;
        h.DATE_RET = s.workDate + static_cast<std::int32_t>(profile.readInt("Other", "IncDateReturn", 7));
        h.TIME = runtime::clockNow();
        // The current client, set by highlighting in the list, becomes the default supplier.
        if (const auto client = currentClient(s.store))
            h.PRV_IDX = client->NAME_IDX;
        // A reservation of 0 means no number was obtained, so the form does not open.
        const std::int32_t id = numbering.reserve();
        if (id == 0)
            return Response::Cancelled;
        t.rec().DOCNUMBER = std::to_string(id);
    }
    // docId is read from the buffer after any reservation; the release and line-count calls below
    // use this value.
    const std::int32_t docId = t.rec().DOCID;
    // The payment delay is updated on save and cancel and written back as IncDateReturn when the
    // form ends, so the next new receipt proposes the same delay.
    int delay = paymentDelay(t.rec().DATE, t.rec().DATE_RET);
    // Set once lines were saved through the lines button; it feeds the leave guard.
    bool linesEntered = false;

    FormWindow f(s.store, t, request, parent);
    f.setObjectName(QStringLiteral("ReceiptHeaderForm"));
    f.setWindowTitle(QStringLiteral("Поступление товара"));
    f.setDittoName("IINCRASE-form");
    f.setKeyDescription("IIN:KEY_DOCID", QStringLiteral("Главный ключ"));
    addCaption(f, request);

    auto* supplier = new QLineEdit(&f);
    supplier->setObjectName(QStringLiteral("supplier"));
    supplier->setReadOnly(true);
    supplier->setFocusPolicy(Qt::NoFocus);
    f.addRow(QStringLiteral("Поставщик:"), supplier);
    QPushButton* choose = makeButton(&f, "Выбрать", "нажми для выбора поставщика", "chooseSupplier");
    f.addBeside(supplier, choose);
    choose->setAutoDefault(true); // the supplier row is its button: Enter chooses
    f.keys().addEntry(choose);
    // A new receipt starts on the supplier button, so the first Enter opens the client list.
    if (request == Request::Insert)
        f.setInitialFocus(choose);
    f.addField("IIN:DOCNUMBER", QStringLiteral("No док.:"), "s8")->setObjectName(QStringLiteral("docNumber"));
    PictureEdit* date = f.addField("IIN:DATE", QStringLiteral("Дата"), "d6.");
    date->setObjectName(QStringLiteral("date"));
    PictureEdit* dateRet =
        f.addField("IIN:DATE_RET", QStringLiteral("Дата оплаты:"), "d6.", QStringLiteral("укажите да для контроля срока оплаты"));
    dateRet->setObjectName(QStringLiteral("dateRet"));
    f.addField("IIN:DOCUMENT", QStringLiteral("Документ:"), "s30")->setObjectName(QStringLiteral("document"));
    f.addField("IIN:DESCRIPTOR", QStringLiteral("Примечание:"), "s30")->setObjectName(QStringLiteral("note"));
    // The totals are the lines': shown, never typed.
    for (const char* field : {"IIN:SUMMA", "IIN:SUMMA1"}) {
        PictureEdit* e = f.addField(field, std::string_view(field) == "IIN:SUMMA" ? QStringLiteral("Сумма:")
                                                                                   : QStringLiteral("Сумма (пр.):"),
                                    "n-_15.2");
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    QPushButton* linesButton = makeButton(&f, "Список товара", "", "linesButton");
    f.addRow({}, linesButton);
    f.keys().addEntry(linesButton);
    setButtonText(f.okButton(), "&OK", "нажми для записи");
    setButtonText(f.cancelButton(), "&Отменить", "нажми , если не нужно записывать");
    // A storekeeper cannot change the document date.
    if (s.storekeeper)
        f.setFieldEnabled("IIN:DATE", false);

    f.setLoadHook([&s, supplier](const void* rec) {
        supplier->setText(qs(clientName(s.store, static_cast<const store::IINCRASE*>(rec)->PRV_IDX)));
    });
    // The accepted date passes through acceptDocumentDate with the working year and date; the save
    // hook runs it again for a date that was never accepted in its entry.
    f.onAccepted(date, [&s, &t] { t.rec().DATE = acceptDocumentDate(t.rec().DATE, s.workYear, s.workDate); });
    // A chosen client becomes both the supplier and the current client. Focus moves to the lines
    // button now and again after the pick list's reactivation, so Enter goes on to the lines.
    QObject::connect(choose, &QPushButton::clicked, &f, [&s, &f, &t, supplier, linesButton] {
        f.storeReadable();
        if (const auto client = money::ui::pickClient(s.clients, &f)) {
            t.rec().PRV_IDX = client->NAME_IDX;
            s.store.table<store::PRIVAT>().rec() = *client;
            if (t.rec().PRV_IDX == 0)
                supplier->clear();
        }
        f.loadFields();
        linesButton->setFocus();
        QTimer::singleShot(0, linesButton, [linesButton] { linesButton->setFocus(); });
    });
    // The header's SUMMA and SUMMA1 are overwritten with the lines' totals as they stand when the
    // lines list closes.
    QObject::connect(linesButton, &QPushButton::clicked, &f, [&] {
        f.storeReadable();
        const ReceiptLinesTotals tot = openReceiptLines(s, &f);
        t.rec().SUMMA = tot.purchase.toReal();
        t.rec().SUMMA1 = tot.retail.toReal();
        // For a delete request, Cancel stays available even after lines were opened.
        if (request != Request::Delete && tot.count > 0) {
            // The lines have moved the stock already: only OK may leave the form now.
            f.cancelButton()->setEnabled(false);
            s.linesChanged = true;
            linesEntered = true;
        }
        f.loadFields();
    });
    // Parented to the form and made after all its entries, so keypad plus anywhere in the form
    // opens the lines.
    new KeypadPlus(f, linesButton);

    // The guard reports whether lines were entered, which is when the form must be left with OK.
    f.setLeaveGuard([&linesEntered] { return linesEntered; });
    // A header without a supplier is not saved.
    f.setValidateHook([&s, &t] {
        if (t.rec().PRV_IDX == 0) {
            notifyError(s.store.messages(), QStringLiteral("|Поле Поставщик обязательно для заполнения"));
            return false;
        }
        return true;
    });
    // A nonzero result from saveReceiptHeader keeps the form open. Only after a successful save is
    // the reservation kept and the header remembered for ditto.
    f.setSaveHook([&] {
        t.rec().DATE = acceptDocumentDate(t.rec().DATE, s.workYear, s.workDate);
        s.linesChanged = false;
        if (saveReceiptHeader(s.store) != 0)
            return false;
        numbering.keep();
        s.lastReceiptHeader = t.rec();
        delay = paymentDelay(t.rec().DATE, t.rec().DATE_RET);
        return true;
    });
    // Typed fields are stored first so that the remembered delay reflects the dates as typed, even
    // on cancel.
    f.setCancelHook([&] {
        f.storeReadable();
        delay = paymentDelay(t.rec().DATE, t.rec().DATE_RET);
        // A new receipt's document is released on cancel; for other requests the buffer gets back
        // the record the form opened with.
        if (request == Request::Insert && numbering.number() != 0) {
            // The reserved number goes back, with any lines left in it, in one transaction.
            if (releaseDocument(s.store, DocumentKind::Receipt, docId) == 0)
                numbering.keep();
            return;
        }
        restoreOpened(f, t);
    });
    // A negative line count is a read failure and keeps the form open without deleting.
    f.setDeleteHook([&]() -> std::optional<Response> {
        const int lines = documentLineCount(s.store, DocumentKind::Receipt, docId);
        if (lines < 0)
            return std::nullopt;
        // A document that still has lines is refused, with its id shown in the message.
        if (lines > 0 && docId != 0) {
            notifyError(s.store.messages(), QStringLiteral("|Сначала нужно удалить список товара[") +
                                                QString::fromStdString(runtime::formatPicture(docId, "n_10")) + QStringLiteral("]"));
            return std::nullopt;
        }
        // Nothing is removed unless message 32 is answered Yes.
        if (s.store.message(32) != store::Button::Yes)
            return Response::Cancelled;
        return s.store.remove(t) == 0 ? std::optional<Response>(Response::Completed) : std::nullopt;
    });
    // Ctrl+' copies the focused field from the header saved last, if any.
    f.setDittoHook([&s, &t](QWidget* focused) {
        if (s.lastReceiptHeader)
            copyDittoField(focused, t.buffer(), &*s.lastReceiptHeader);
    });

    const Response r = f.run();
    // Any new receipt that did not complete releases its document again once the form has closed,
    // using the id read before the form ran.
    if (request == Request::Insert && r != Response::Completed && numbering.number() != 0)
        releaseDocument(s.store, DocumentKind::Receipt, docId);
    // The delay is saved whatever the response.
    profile.write("Other", "IncDateReturn", std::to_string(delay));
    // linesChanged is cleared after any exit, because the header form is no longer open.
    s.linesChanged = false;
    return r;
}

// ---- the lines list -----------------------------------------------------------------------

std::optional<ReceiptLinesTotals> receiptLinesTotals(store::DataStore& store, std::int32_t docId)
{
    auto& lines = store.open<store::INCRASE>();
    IsamFile& f = lines.file();
    store::INCRASE l;
    f.clearRecord(&l);
    l.DOCID = docId;
    ReceiptLinesTotals tot;
    // Walks KEY_DOCID from the document's first line until a line of another document appears.
    // Retail adds PRICE1 times CALC per line: lines of 10.00 x 3 and 2.50 x 4 give 40.00.
    int rc = f.setAt(store::INCRASE::layout().keyIndex("KEY_DOCID"), &l);
    while (rc == NoError && (rc = f.next(&l)) == NoError && l.DOCID == docId) {
        tot.purchase += Amount::fromReal(l.SUMMA);
        tot.retail += Amount::fromReal(l.PRICE1).times(Amount::fromReal(l.CALC));
        tot.quantity += Amount::fromReal(l.CALC);
        ++tot.count;
    }
    // RecordNotAvailable, like leaving the range with NoError, ends the walk normally; any other
    // error is shown and gives nullopt.
    if (rc != NoError && rc != RecordNotAvailable) {
        store.showError(35, lines.label(), f.lastError());
        return std::nullopt;
    }
    return tot;
}

ReceiptLinesTotals openReceiptLines(DocumentSession& s, QWidget* parent)
{
    auto& lines = s.store.open<store::INCRASE>();
    // The lines belong to the header now in the IINCRASE buffer, so the header form stores its
    // fields before opening this list.
    const std::int32_t docId = s.store.table<store::IINCRASE>().rec().DOCID;

    ListWindow w(s.store, lines, parent);
    w.setObjectName(QStringLiteral("ReceiptLines"));
    w.setWindowTitle(QStringLiteral("Поступление - список товара"));
    w.setPositionSection("BrowseInCrase");
    w.setWheelScrolling(s.wheelScrolling);
    // A single untitled tab limits the list to the lines of docId.
    w.addTab({{}, {}, "INC:KEY_DOCID",
              KeyRange{1, [docId](void* r) { static_cast<store::INCRASE*>(r)->DOCID = docId; }, {}}, {}, {}});
    w.setColumns({{QStringLiteral("Наименование"), "INC:NAME", "s30", {}, false},
                  {QStringLiteral("Кол-во"), "INC:CALC", "n-12.3B", {}, false},
                  {QStringLiteral("Цена з."), "INC:PRICE", "n-12.3B", {}, false},
                  {QStringLiteral("Цена р."), "INC:PRICE1", "n-12.2B", {}, false},
                  {QStringLiteral("Сумма з."), "INC:SUMMA", "n-13.2B", {}, false},
                  {QStringLiteral("Сумма р."), {}, "n-12.2B",
                   [](const void* rec) {
                       // Сумма р. has no field of its own: it is each row's PRICE1 times CALC, the
                       // same product the totals add.
                       const auto* l = static_cast<const store::INCRASE*>(rec);
                       return pictureText(Amount::fromReal(l->PRICE1).times(Amount::fromReal(l->CALC)).toReal(),
                                          "n-12.2B");
                   },
                   false},
                  {QStringLiteral("Группа товара"), "INC:SKLAD", "s25", {}, false}});

    auto* purchase = new QLabel(&w);
    purchase->setObjectName(QStringLiteral("totalPurchase"));
    auto* retail = new QLabel(&w);
    retail->setObjectName(QStringLiteral("totalRetail"));
    auto* quantity = new QLabel(&w);
    quantity->setObjectName(QStringLiteral("totalQuantity"));
    w.footer()->addWidget(purchase);
    w.footer()->addWidget(retail);
    w.footer()->addWidget(quantity);
    w.footer()->addStretch();

    // published keeps the last totals that were read successfully; a failed read leaves it and the
    // footer as they were.
    ReceiptLinesTotals published;
    w.setTotals([&](ListWindow&) {
        // Totals are read again at every refresh rather than being updated by the forms.
        if (const auto tot = receiptLinesTotals(s.store, docId)) {
            published = *tot;
            purchase->setText(pictureText(tot->purchase.toReal(), "n-_13.2B"));
            retail->setText(pictureText(tot->retail.toReal(), "n-_13.2B"));
            quantity->setText(pictureText(tot->quantity.toReal(), "n-_10.2"));
        }
    });
    setButtonText(w.insertButton(), "&Добавить", "добавить товар в список");
    setButtonText(w.changeButton(), "&Изменить", "изменить запись");
    setButtonText(w.deleteButton(), "&Стереть", "удалить запись");
    setButtonText(w.closeButton(), "Закрыть", "закрыть список товара");
    // Change and delete run the line form once.
    w.setForm([&s, &w, &lines, docId](Request r) {
        if (r != Request::Insert)
            return runReceiptLineForm(s, &w, r);
        // Insert and continue: the form comes again for the next line of the same document
        // until it is cancelled.
        Response any = Response::Cancelled;
        while (runReceiptLineForm(s, &w, Request::Insert) == Response::Completed) {
            any = Response::Completed;
            // After each saved line, the buffer's DOCID is set again so that the next insert
            // belongs to the same document.
            lines.rec().DOCID = docId;
        }
        // Completed if at least one line was saved.
        return any;
    });
    w.resize(860, 420);
    w.exec();
    // Totals are read once more after the window closes; if that read fails, the last footer
    // totals are returned.
    if (const auto tot = receiptLinesTotals(s.store, docId))
        published = *tot;
    return published;
}

// ---- the line form ------------------------------------------------------------------------

namespace {


} // namespace

Response runReceiptLineForm(DocumentSession& s, QWidget* parent, Request request)
{
    auto& lines = s.store.open<store::INCRASE>();
    s.store.open<store::IINCRASE>();
    // The editor opens the line for the action that matches the request; its packSize, places,
    // pieces, wholesale, units and VAT are bound to the form below.
    ReceiptLineEditor e(s.store, s.defaultVat);
    e.open(lineAction(request));

    FormWindow f(s.store, lines, request, parent);
    f.setObjectName(QStringLiteral("ReceiptLineForm"));
    f.setWindowTitle(QStringLiteral("Поступление - товар"));
    f.setDittoName("INCRASE-form");
    addCaption(f, request);
    // Only a new line may pick goods; the group, card and stock buttons are disabled for other
    // requests.
    const bool editable = request == Request::Insert;
    const std::string qty = s.quantityPicture;
    const std::string price = s.pricePicture;

    LineFormParts parts;
    addGroupFilter(f, parts);

    PictureEdit* name = f.addField("INC:NAME", QStringLiteral("Наименование:"), "s30");
    name->setObjectName(QStringLiteral("name"));
    QPushButton* cardButton = makeButton(&f, "...", "", "cardButton");
    QPushButton* stockButton =
        makeButton(&f, "...", "", "stockButton");
    f.addBeside("INC:NAME", cardButton);
    f.addBeside("INC:NAME", stockButton);
    PictureEdit* calc = f.addField("INC:CALC", QStringLiteral("Кол-во(всего):"), qty);
    calc->setObjectName(QStringLiteral("calc"));
    f.addField("INC:CALC1", QStringLiteral("Кол-во (вс.)(*).:"), qty, QStringLiteral("Кол-во по документам"))
        ->setObjectName(QStringLiteral("calc1"));
    PictureEdit* summa = f.addField("INC:SUMMA", QStringLiteral("Сумма"), "n-_15.2");
    summa->setObjectName(QStringLiteral("summa"));
    summa->setReadOnly(true);
    summa->setFocusPolicy(Qt::NoFocus);
    ValueEdit* pack = f.addValue(QStringLiteral("Кол-во в упаковке:"), "n_7.2", &e.packSize);
    pack->setObjectName(QStringLiteral("packSize"));
    pack->setReadPicture("n_15.2");
    PictureEdit* price1 = f.addField("INC:PRICE1", QStringLiteral("Цена реализ.:"), price);
    price1->setObjectName(QStringLiteral("price1"));
    ValueEdit* wholesale = f.addValue(QStringLiteral("Цена р.опт.:"), price, &e.wholesale);
    wholesale->setObjectName(QStringLiteral("wholesale"));
    PictureEdit* purchase = f.addField("INC:PRICE", QStringLiteral("Цена закуп.:"), price);
    purchase->setObjectName(QStringLiteral("price"));
    addVatRow(f, parts, "выбери НДС");
    ValueEdit* places = f.addValue(QStringLiteral("Кол-во мест:"), qty, &e.places);
    places->setObjectName(QStringLiteral("places"));
    ValueEdit* pieces = f.addValue(QStringLiteral("Кол-во штук:"), qty, &e.pieces);
    pieces->setObjectName(QStringLiteral("pieces"));
    addUnitEntries(f, parts);
    showUnitsIfAllowed(f, parts, s.unitsAllowed);
    f.addField("INC:SKLAD", QStringLiteral("Группа товара:"), "s25")->setObjectName(QStringLiteral("group"));
    setButtonText(f.okButton(), "&OK", "нажми для записи");
    setButtonText(f.cancelButton(), "&Отменить", "нажми , если не нужно записывать");
    for (QPushButton* b : {parts.groupButton, cardButton, stockButton})
        b->setEnabled(editable);

    bindLineFormParts(f, s, parts, lineDisplayOf(e));
    // Accepting one of these entries runs the editor's matching recalculation before the form
    // shows the fields again.
    f.onAccepted(places, [&e] { e.acceptPlacesOrPieces(); });
    f.onAccepted(pieces, [&e] { e.acceptPlacesOrPieces(); });
    f.onAccepted(pack, [&e] { e.acceptPackSize(); });
    f.onAccepted(calc, [&e] { e.acceptTypedQuantity(); });
    f.onAccepted(purchase, [&e] { e.acceptQuantity(); });

    auto pick = [&](auto choose) {
        f.storeReadable();
        choose();
        f.loadFields();
    };
    // A picked card fills the line, its name is remembered in the goods context, and the cursor
    // goes to Кол-во мест; a cancelled pick leaves the focus as it was.
    QObject::connect(cardButton, &QPushButton::clicked, &f, [&] {
        bool picked = false;
        pick([&] {
            if (const auto card = goods::ui::pickCard(s.goods, &f)) {
                e.fillFromCard(*card);
                s.goods.ctx.lastGoodsName = card->NAME.str();
                picked = true;
            }
        });
        if (picked)
            focusAfterPick(places);
    });
    // The stock list in Select mode leaves its choice in the VINAP buffer, and the line is filled
    // from there.
    QObject::connect(stockButton, &QPushButton::clicked, &f, [&] {
        bool picked = false;
        pick([&] {
            if (goods::ui::openStockList(s.goods, &f, Request::Select) == Response::Completed) {
                e.fillFromStock(s.store.table<store::VINAP>().rec());
                picked = true;
            }
        });
        if (picked)
            focusAfterPick(places);
    });

    // Record fields are copied first. When the focused widget is not a field entry, the four form
    // values kept beside the record are copied by widget instead.
    f.setDittoHook([&](QWidget* focused) {
        if (!s.lastReceiptLine)
            return;
        const ReceiptLineDitto& d = *s.lastReceiptLine;
        if (copyDittoField(focused, lines.buffer(), &d.line))
            return;
        // Each value entry maps to the editor value it sets and to the value remembered for it.
        const std::map<QWidget*, std::pair<double*, double>> values = {{pack, {&e.packSize, d.packSize}},
                                                                      {places, {&e.places, d.places}},
                                                                      {pieces, {&e.pieces, d.pieces}},
                                                                      {wholesale, {&e.wholesale, d.wholesale}}};
        if (const auto it = values.find(focused); it != values.end())
            *it->second.first = it->second.second;
    });
    auto refuse = [&s](const char* text) {
        notifyError(s.store.messages(), QString::fromUtf8(text));
        return false;
    };
    // The editor's check runs before any save, so a line without goods or quantity is refused with
    // a message.
    f.setSaveHook([&] {
        switch (e.check()) {
        case LineCheck::NeedsGoods: return refuse("Нужно выбрать товар!");
        case LineCheck::NeedsQuantity: return refuse("Нужно указать количество товара!");
        case LineCheck::Ok: break;
        }
        // Any nonzero result keeps the form open.
        const int rc = e.save(*s.warnings);
        if (rc == 2)
            e.open(e.action()); // the line as the other station left it; the next OK goes from there
        // Only a saved line becomes the ditto memory, together with its four form values.
        if (rc != 0)
            return false;
        s.lastReceiptLine = ReceiptLineDitto{lines.rec(), e.packSize, e.places, e.pieces, e.wholesale};
        return true;
    });
    // The editor was opened with the delete action, so its save performs the removal and receives
    // the stock warnings.
    f.setDeleteHook([&]() -> std::optional<Response> {
        if (s.store.message(32) != store::Button::Yes)
            return Response::Cancelled;
        // A failed delete keeps the form open.
        if (e.save(*s.warnings) == 0)
            return Response::Completed;
        return std::nullopt;
    });
    // Leaving without saving puts the opened record back into the lines buffer.
    f.setCancelHook([&] {
        restoreOpened(f, lines);
    });
    // A new line opens straight into the card pick list, posted so it runs once the form's event
    // loop has started.
    if (request == Request::Insert)
        QTimer::singleShot(0, cardButton, [cardButton] { cardButton->click(); });
    return f.run();
}

} // namespace zolvar::documents::ui
