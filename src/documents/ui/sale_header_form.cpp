/*
 * Runs the sale header form "Продажа товара" over the DDECRASE buffer, with the lines list, the
 * buyer picker and the discount reached from its buttons. Insert first reserves a document number.
 * Each pass through the lines list then copies the lines' total into Сумма, and for the anonymous
 * buyer also into Оплачено. Once lines exist, cancel is disabled. OK saves through saveSaleHeader
 * and keeps the number. An insert that ends without saving releases the number together with any
 * lines left in it. The session's wholesale and by-remainders flags are shared with the line form,
 * and the check boxes are resynchronised after each lines visit.
 */
#include "documents/ui/sale_windows.h"

#include "documents/document_header.h"
#include "documents/header_operations.h"
#include "documents/ui/document_list.h"
#include "documents/ui/form_parts.h"
#include "money/ui/client_windows.h"
#include "platform/codepage.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/picture_edit.h"
#include "widgets/value_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>


namespace zolvar::documents::ui {

using namespace widgets;
namespace cp = platform::cp1251;

namespace {

/** The buyer who always pays in full. */
constexpr std::string_view kAnonymousBuyerUtf8 = "ПРОЧИЕ";

// Converts the UTF-8 constant into the cp1251 text the store holds, so it compares and looks up
// like stored names.
std::string anonymousBuyer() { return cp::fromUtf8(kAnonymousBuyerUtf8); }

bool isAnonymousBuyer(store::DataStore& store, std::int16_t id)
{
    const std::string name = clientName(store, id);
    // An empty name never matches, so a zero or unresolved PRV_IDX is not treated as anonymous.
    // The comparison ignores case after cp1251 upper-casing.
    return !name.empty() && cp::upper(name) == cp::upper(anonymousBuyer());
}
} // namespace

Response runSaleHeaderForm(DocumentSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::DDECRASE>();
    s.store.open<store::DECRASE>();
    platform::Profile& profile = s.store.profile();

    // Numbers come from the DOCID key of DDECRASE. After three failed attempts the user is asked
    // whether to go on.
    store::Numbering numbering(s.store, t, store::DDECRASE::layout().keyIndex("KEY_DOCID"));
    numbering.setAttemptsBeforeQuestion(3);
    if (request == Request::Insert) {
        t.clearBuffer();
        store::DDECRASE& h = t.rec();
        h.DATE = s.workDate;
        h.DATE_RET = s.workDate;
        // The anonymous client is the default buyer on insert, but only if a client of that name
        // exists. Otherwise PRV_IDX stays as clearBuffer left it.
        if (const auto anonymous = clientByName(s.store, anonymousBuyer()))
            h.PRV_IDX = anonymous->NAME_IDX;
        const std::int32_t id = numbering.reserve();
        // A zero reservation means no number was obtained, so the form never opens.
        if (id == 0)
            return Response::Cancelled;
        t.rec().DOCNUMBER = std::to_string(id);
    }
    // Read after the insert branch, so the release, line count and delete all use the id the
    // reservation left in the buffer.
    const std::int32_t docId = t.rec().DOCID;
    // The percentage as the settings file holds it; anything unreadable is no discount.
    double discount = QString::fromStdString(profile.read("Other", "DISCOUNT", "0")).trimmed().replace(',', '.').toDouble();
    // Becomes true once the lines list returns with lines in the document; nothing resets it while
    // the form is open.
    bool linesEntered = false;

    FormWindow f(s.store, t, request, parent);
    f.setObjectName(QStringLiteral("SaleHeaderForm"));
    f.setWindowTitle(QStringLiteral("Продажа товара"));
    f.setDittoName("DDECRASE-form");
    addCaption(f, request);

    auto* buyer = new QLineEdit(&f);
    buyer->setObjectName(QStringLiteral("buyer"));
    buyer->setReadOnly(true);
    buyer->setFocusPolicy(Qt::NoFocus);
    QPushButton* choose = makeButton(&f, "Выбрать", "нажми для выбора покупателя", "chooseBuyer");
    f.addRow(QStringLiteral("Покупатель:"), buyer);
    f.addBeside(buyer, choose);
    f.keys().addEntry(choose);
    if (request == Request::Insert)
        f.setInitialFocus(choose);
    f.addField("DDE:DOCNUMBER", QStringLiteral("No док.:"), "s8")->setObjectName(QStringLiteral("docNumber"));
    PictureEdit* date = f.addField("DDE:DATE", QStringLiteral("Дата:"), "d6.");
    date->setObjectName(QStringLiteral("date"));
    f.addField("DDE:DATE_RET", QStringLiteral("Дата оплаты:"), "d6.")->setObjectName(QStringLiteral("dateRet"));
    // The amount due is the lines' total: shown, never typed.
    PictureEdit* due = f.addField("DDE:SUMMA", QStringLiteral("Сумма:"), "n-_15.2");
    due->setReadOnly(true);
    due->setFocusPolicy(Qt::NoFocus);
    f.addField("DDE:SUMMA1", QStringLiteral("Оплачено:"), "n-_15.2", QStringLiteral("укажи оплаченную сумму"))
        ->setObjectName(QStringLiteral("paid"));
    f.addField("DDE:DOCUMENT", QStringLiteral("Документ:"), "s30")->setObjectName(QStringLiteral("document"));
    f.addField("DDE:DESCRIPTOR", QStringLiteral("Примечание:"), "s30")->setObjectName(QStringLiteral("note"));
    QPushButton* linesButton = makeButton(&f, "Список товара", "", "linesButton");
    f.addRow({}, linesButton);
    f.keys().addEntry(linesButton);
    auto* wholesale = new QCheckBox(QStringLiteral("продажа по опт. ценам"), &f);
    wholesale->setObjectName(QStringLiteral("wholesale"));
    wholesale->setChecked(s.saleWholesale);
    f.addRow({}, wholesale);
    auto* byRemainders = new QCheckBox(QStringLiteral("ввод данных продаж по остаткам"), &f);
    byRemainders->setObjectName(QStringLiteral("byRemainders"));
    byRemainders->setToolTip(QStringLiteral("ввод данных о продаже по остаткам товара"));
    byRemainders->setChecked(s.saleByRemainders);
    f.addRow({}, byRemainders);
    ValueEdit* percent = f.addValue(QStringLiteral("Скидка(%):"), "n-_6.2", &discount);
    percent->setObjectName(QStringLiteral("discount"));
    QPushButton* discountButton = makeButton(&f, "Скидка", "сделать скидку", "discountButton");
    f.addBeside(percent, discountButton);
    f.keys().addEntry(discountButton);
    setButtonText(f.okButton(), "&OK", "");
    setButtonText(f.cancelButton(), "&Отменить", "");
    // Storekeepers cannot edit the document date.
    if (s.storekeeper)
        f.setFieldEnabled("DDE:DATE", false);

    QObject::connect(wholesale, &QCheckBox::toggled, &f, [&s](bool on) { s.saleWholesale = on; });
    QObject::connect(byRemainders, &QCheckBox::toggled, &f, [&s](bool on) { s.saleByRemainders = on; });
    f.setLoadHook([&s, buyer](const void* rec) {
        buyer->setText(qs(clientName(s.store, static_cast<const store::DDECRASE*>(rec)->PRV_IDX)));
    });
    f.onAccepted(date, [&s, &t] { t.rec().DATE = acceptDocumentDate(t.rec().DATE, s.workYear, s.workDate); });
    QObject::connect(choose, &QPushButton::clicked, &f, [&s, &f, &t, buyer, linesButton] {
        // Writes any typed field values into the buffer first, so loadFields after the pick does
        // not discard them.
        f.storeReadable();
        if (const auto client = money::ui::pickClient(s.clients, &f)) {
            t.rec().PRV_IDX = client->NAME_IDX;
            s.store.table<store::PRIVAT>().rec() = *client;
            // A pick that yields buyer 0 blanks the shown name immediately instead of waiting for
            // the load hook.
            if (t.rec().PRV_IDX == 0)
                buyer->clear();
        }
        f.loadFields();
        linesButton->setFocus();
        // Focus is set now and again from the event loop, once pending events have been processed.
        QTimer::singleShot(0, linesButton, [linesButton] { linesButton->setFocus(); });
    });
    auto openLines = [&] {
        f.storeReadable();
        const SaleLinesTotals tot = openSaleLines(s, &f);
        // On a delete request, visiting the lines never locks the form, so the header can still be
        // left without OK.
        if (request != Request::Delete && tot.count > 0) {
            // The lines have moved the stock already: only OK may leave the form now.
            f.cancelButton()->setEnabled(false);
            s.linesChanged = true;
            linesEntered = true;
        }
        // Сумма always mirrors the lines list's total after each visit; for example, lines
        // totalling 1500.00 set SUMMA to 1500.00.
        t.rec().SUMMA = tot.sum.toReal();
        if (isAnonymousBuyer(s.store, t.rec().PRV_IDX))
            t.rec().SUMMA1 = t.rec().SUMMA; // an anonymous buyer always pays in full
        // The line form shows the same two options and may have changed them.
        wholesale->setChecked(s.saleWholesale);
        byRemainders->setChecked(s.saleByRemainders);
        f.loadFields();
    };
    QObject::connect(linesButton, &QPushButton::clicked, &f, openLines);
    QObject::connect(discountButton, &QPushButton::clicked, &f, [&, percent] {
        f.storeReadable();
        // More than the whole retail price off would sell at negative prices and make the sale
        // a payment to the buyer. A negative percentage stays: the picture allows it, and it
        // is a surcharge on the retail price.
        if (discount > 100) {
            // For example, 150 is refused here and nothing is applied or saved.
            refuse(s.store.messages(), percent, QStringLiteral("Скидка(%)"), QStringLiteral("число не больше 100"));
            return;
        }
        // If the discount is not applied, the stored percentage and the lines list are left
        // untouched.
        if (!applyDiscount(s.store, discount))
            return;
        // The accepted percentage becomes the next default, written in the field's own picture
        // format.
        profile.write("Other", "DISCOUNT", pictureText(discount, "n-_6.2").toStdString());
        openLines();
    });
    new KeypadPlus(f, linesButton);

    // The guard reports linesEntered, so the form knows lines have already moved stock.
    f.setLeaveGuard([&linesEntered] { return linesEntered; });
    f.setValidateHook([&s, &t, request] {
        // Delete is exempt, so a header with no buyer can still be removed.
        if (request != Request::Delete && t.rec().PRV_IDX == 0) {
            notifyError(s.store.messages(), QStringLiteral("Поле Покупатель обязательно для заполнения"));
            return false;
        }
        return true;
    });
    f.setSaveHook([&] {
        // The date is normalised again here, because the accept hook runs only when the date field
        // itself is accepted.
        t.rec().DATE = acceptDocumentDate(t.rec().DATE, s.workYear, s.workDate);
        if (isAnonymousBuyer(s.store, t.rec().PRV_IDX))
            t.rec().SUMMA1 = t.rec().SUMMA;
        // Cleared before the save, so a failed save also leaves the flag off.
        s.linesChanged = false;
        if (saveSaleHeader(s.store) != 0)
            return false;
        // The reserved number is made permanent only after saveSaleHeader returns 0.
        numbering.keep();
        // The saved header becomes the source for ditto copies in later forms of this session.
        s.lastSaleHeader = t.rec();
        return true;
    });
    f.setCancelHook([&] {
        f.storeReadable();
        // An insert holding a reserved number is released instead of being restored.
        if (request == Request::Insert && numbering.number() != 0) {
            // The reserved number goes back, with any lines left in it, in one transaction.
            if (releaseDocument(s.store, DocumentKind::Sale, docId) == 0)
                numbering.keep();
            return;
        }
        restoreOpened(f, t);
    });
    f.setDeleteHook([&]() -> std::optional<Response> {
        const int lines = documentLineCount(s.store, DocumentKind::Sale, docId);
        // A negative count means the lines could not be counted; the form stays open without
        // deleting.
        if (lines < 0)
            return std::nullopt;
        if (lines > 0) {
            notifyError(s.store.messages(), QStringLiteral("Сначала нужно удалить список товара"));
            return std::nullopt;
        }
        // The header is removed only after the user answers Yes to store message 32; any other
        // answer cancels the request.
        if (s.store.message(32) != store::Button::Yes)
            return Response::Cancelled;
        return s.store.remove(t) == 0 ? std::optional<Response>(Response::Completed) : std::nullopt;
    });
    f.setDittoHook([&s, &t](QWidget* focused) {
        if (s.lastSaleHeader)
            copyDittoField(focused, t.buffer(), &*s.lastSaleHeader);
    });

    const Response r = f.run();
    // Any insert that does not end Completed gives its reserved id and lines back here as well.
    if (request == Request::Insert && r != Response::Completed && numbering.number() != 0)
        releaseDocument(s.store, DocumentKind::Sale, docId);
    // The flag is cleared on every exit, so the next form starts without pending line changes.
    s.linesChanged = false;
    return r;
}

} // namespace zolvar::documents::ui
