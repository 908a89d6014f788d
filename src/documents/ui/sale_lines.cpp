/*
 * Shows the goods lines of the sale document whose header is in the DDECRASE buffer, and edits one
 * line at a time. openSaleLines limits its list to that header's DOCID and totals the lines
 * through saleLinesTotals on each refresh and once more after the list closes. A Change request
 * goes to runQuickQuantity when the quick quantity option is on; every other request goes to
 * runSaleLineForm. Both forms drive a SaleLineEditor that is opened before the form runs, and its
 * save result decides whether OK may close the form. The session flags quickQuantity,
 * saleByRemainders and saleWholesale are written straight from their check boxes, so they carry
 * over to the next window.
 */
#include "documents/ui/sale_windows.h"

#include "documents/header_operations.h"
#include "documents/sale_line_editor.h"
#include "documents/ui/document_list.h"
#include "documents/ui/form_parts.h"
#include "documents/ui/line_form_parts.h"
#include "goods/ui/reference_windows.h"
#include "goods/ui/stock_windows.h"
#include "platform/codepage.h"
#include "store/data_store.h"
#include "store/vat_rates.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"
#include "widgets/value_edit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <memory>

namespace zolvar::documents::ui {

using namespace widgets;
using platform::isam::IsamFile;
using platform::isam::NoError;
using platform::isam::RecordNotAvailable;
using runtime::Amount;

namespace {

// Makes an edit display-only and takes it out of the focus chain. It returns the same pointer, so
// a call can wrap addField and chain setObjectName.
PictureEdit* readOnly(PictureEdit* e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// Walks DECRASE in KEY_DOCID order from the seek on docId and adds SUMMA and CALC, each converted
// to Amount, while DOCID still matches. On a read error the caller gets nullopt and keeps whatever
// totals it already had.
std::optional<SaleLinesTotals> saleLinesTotals(store::DataStore& store, std::int32_t docId)
{
    auto& lines = store.open<store::DECRASE>();
    IsamFile& f = lines.file();
    store::DECRASE l;
    // Only DOCID is set in the cleared record, so setAt seeks on that value alone.
    f.clearRecord(&l);
    l.DOCID = docId;
    SaleLinesTotals tot;
    int rc = f.setAt(store::DECRASE::layout().keyIndex("KEY_DOCID"), &l);
    // The condition both advances and tests. A failed setAt skips the loop entirely, and reading a
    // line of another document stops it with rc still NoError.
    while (rc == NoError && (rc = f.next(&l)) == NoError && l.DOCID == docId) {
        tot.sum += Amount::fromReal(l.SUMMA);
        tot.quantity += Amount::fromReal(l.CALC);
        ++tot.count;
    }
    // RecordNotAvailable is treated as a normal end of the walk. Any other code is shown with
    // message 35 and the table's label.
    if (rc != NoError && rc != RecordNotAvailable) {
        store.showError(35, lines.label(), f.lastError());
        return std::nullopt;
    }
    return tot;
}

// Runs the modal list of one document's lines. It returns their totals as read after the list
// closes, or the totals from the last refresh if that read fails. The count in the result is what
// runSaleHeaderForm uses to tell whether any lines were entered.
SaleLinesTotals openSaleLines(DocumentSession& s, QWidget* parent)
{
    auto& lines = s.store.open<store::DECRASE>();
    auto& nds = s.store.open<store::NDS>();
    // docId is read once. The tab's range and every totals walk use this value even if the header
    // buffer changes while the list is open.
    const std::int32_t docId = s.store.table<store::DDECRASE>().rec().DOCID;

    ListWindow w(s.store, lines, parent);
    w.setObjectName(QStringLiteral("SaleLines"));
    w.setWindowTitle(QStringLiteral("Продажа  - список товара "));
    w.setWheelScrolling(s.wheelScrolling);
    // The only tab has no title and is ranged on KEY_DOCID with DOCID filled in, so the list holds
    // just this document's lines.
    w.addTab({{}, {}, "DEC:KEY_DOCID",
              KeyRange{1, [docId](void* r) { static_cast<store::DECRASE*>(r)->DOCID = docId; }, {}}, {}, {}});
    // The rate of each letter read once while the list is open (the NDS buffer is left alone).
    auto rates = std::make_shared<std::map<char, double>>();
    const double defaultVat = s.defaultVat;
    w.setColumns({{QStringLiteral("Наименование"), "DEC:NAME", "s30", {}, false},
                  {QStringLiteral("Кол-во"), "DEC:CALC", "n-_12.2", {}, false},
                  {QStringLiteral("Цена п."), "DEC:PRICE", "n-_12.2", {}, false},
                  {QStringLiteral("Сумма"), "DEC:SUMMA", "n-_13.2", {}, false},
                  {QStringLiteral("Группа товара"), "DEC:SKLAD", "s25", {}, false},
                  {QStringLiteral("НДС"), {}, "n_6.2",
                   [&nds, rates, defaultVat](const void* rec) {
                       // The letter is the character at index 5 of UNIT. Each distinct letter is
                       // looked up once, and the cache lives as long as the column's lambda.
                       const char letter = static_cast<const store::DECRASE*>(rec)->UNIT[5];
                       auto it = rates->find(letter);
                       if (it == rates->end()) {
                           // vatRateOf works through the shared NDS buffer, so the record is
                           // copied out and put back around the lookup. MeansDefault is passed for
                           // the zero-rate case, and defaultVat is the fallback rate.
                           const store::NDS kept = nds.rec();
                           const double rate = store::vatRateOf(nds, letter, defaultVat, runtime::ZeroVatRate::MeansDefault);
                           nds.rec() = kept;
                           it = rates->emplace(letter, rate).first;
                       }
                       return pictureText(it->second, "n_6.2");
                   },
                   false}});

    // The two totals labels are filled only by the totals hook below.
    auto* quantity = new QLabel(&w);
    quantity->setObjectName(QStringLiteral("totalQuantity"));
    auto* sum = new QLabel(&w);
    sum->setObjectName(QStringLiteral("totalSum"));
    w.footer()->addWidget(quantity);
    w.footer()->addWidget(sum);
    w.footer()->addStretch();
    auto* quick = new QCheckBox(QStringLiteral("Кол-во"), &w);
    quick->setObjectName(QStringLiteral("quickQuantity"));
    quick->setToolTip(QStringLiteral("Быстрый ввод кол-ва товара"));
    quick->setChecked(s.quickQuantity);
    w.footer()->addWidget(quick);
    // The toggle writes the session flag at once. That flag is what the form hook reads on each
    // Change, so flipping the box takes effect on the next edit.
    QObject::connect(quick, &QCheckBox::toggled, &w, [&s](bool on) { s.quickQuantity = on; });

    // published is captured by reference into the totals hook. This is sound because exec runs
    // inside this function, so the variable outlives every hook call.
    SaleLinesTotals published;
    // When the walk fails, both labels and published keep their previous values.
    w.setTotals([&](ListWindow&) {
        if (const auto tot = saleLinesTotals(s.store, docId)) {
            published = *tot;
            quantity->setText(pictureText(tot->quantity.toReal(), "n-_10.2"));
            sum->setText(pictureText(tot->sum.toReal(), "n-_12.2B"));
        }
    });
    setButtonText(w.insertButton(), "&Добавить", "добавить товар в список");
    setButtonText(w.changeButton(), "&Изменить", "изменить кол-во товара");
    setButtonText(w.deleteButton(), "&Стереть", "удалить товар из списка");
    setButtonText(w.closeButton(), "Закрыть", "закончить");
    QPushButton* marked = addListButton(w, "Добавить в список помеченный товар (серый товар)", "", "addMarked");
    QPushButton* marks = addListButton(w, "Ассортимент на складе (поставить метки)", "", "setMarks");
    // addMarkedGoods reports failure or nothing to add by returning false, and then the list is
    // left as it was.
    QObject::connect(marked, &QPushButton::clicked, &w, [&s, &w, quick] {
        if (!addMarkedGoods(s.store))
            return;
        // Each new line has quantity 0: the quick quantity gives each its own.
        quick->setChecked(true);
        w.refresh();
    });
    // The stock list is where marks are set; the refresh afterwards shows whatever it changed.
    QObject::connect(marks, &QPushButton::clicked, &w, [&s, &w] {
        goods::ui::openStockList(s.goods, &w);
        w.refresh();
    });
    // The quick form is used only for Change while the session option is on. Insert and Delete
    // always go to the full line form.
    w.setForm([&s, &w](Request r) {
        if (r == Request::Change && s.quickQuantity)
            return runQuickQuantity(s, &w);
        return runSaleLineForm(s, &w, r);
    });
    w.resize(860, 420);
    w.exec();
    // A second read at close makes the returned totals match the file as it now stands. If this
    // read fails, the last published totals are returned instead.
    if (const auto tot = saleLinesTotals(s.store, docId))
        published = *tot;
    return published;
}

// Edits one line through a SaleLineEditor. Fields write either the DECRASE buffer or editor
// members, and accept hooks let the editor recompute after each entry. The save hook turns the
// editor's result into OK or a refusal. Goods can be chosen only on insert, and then the stock
// picker opens as soon as the form is shown.
Response runSaleLineForm(DocumentSession& s, QWidget* parent, Request request)
{
    auto& lines = s.store.open<store::DECRASE>();
    s.store.open<store::DDECRASE>();
    SaleLineEditor e(s.store, s.defaultVat);
    // The editor is opened before the form is built, so the editor members bound to the ValueEdits
    // already hold the opened line's values when the form first loads.
    e.open(lineAction(request));

    FormWindow f(s.store, lines, request, parent);
    f.setObjectName(QStringLiteral("SaleLineForm"));
    f.setWindowTitle(QStringLiteral("Продажа - товар"));
    f.setDittoName("DECRASE-form");
    addCaption(f, request);
    // Only an insert may change the goods or the group filter; Change and Delete keep the line's
    // goods.
    const bool editable = request == Request::Insert;
    const std::string qty = s.quantityPicture;
    const std::string price = s.pricePicture;

    LineFormParts parts;
    addGroupFilter(f, parts);
    // Goods come from the stock only: what names the stock row is shown, not typed.
    readOnly(f.addField("DEC:SKLAD", QStringLiteral("Группа товара:"), "s25"))->setObjectName(QStringLiteral("group"));
    QPushButton* stockButton = makeButton(&f, "...", "нажми для\nвыбора товара", "stockButton");
    f.addBeside("DEC:SKLAD", stockButton);
    ValueEdit* places = f.addValue(QStringLiteral("Кол-во мест:"), qty, &e.places);
    places->setObjectName(QStringLiteral("places"));
    ValueEdit* pieces = f.addValue(QStringLiteral("Кол-во штук:"), qty, &e.pieces);
    pieces->setObjectName(QStringLiteral("pieces"));
    // CALC is typed directly. Its accept hook below hands the typed total to the editor.
    PictureEdit* calc = f.addField("DEC:CALC", QStringLiteral("Кол-во всего:"), qty);
    calc->setObjectName(QStringLiteral("calc"));
    ValueEdit* remainder =
        f.addValue(QStringLiteral("Остаток всего:"), qty, &e.remainder, QStringLiteral("укажите сколько оставить на складе"));
    remainder->setObjectName(QStringLiteral("remainder"));
    addVatRow(f, parts, "");
    PictureEdit* salePrice = f.addField("DEC:PRICE", QStringLiteral("Цена продажи"), price);
    salePrice->setObjectName(QStringLiteral("price"));
    readOnly(f.addField("DEC:NAME", QStringLiteral("Наименование:"), "s30"))->setObjectName(QStringLiteral("name"));
    // CALC1 is an editable record field with no accept hook of its own.
    f.addField("DEC:CALC1", QStringLiteral("Кол-во всего(*):"), qty)->setObjectName(QStringLiteral("calc1"));
    readOnly(f.addField("DEC:SUMMA", QStringLiteral("Сумма"), "n-_15.2"))->setObjectName(QStringLiteral("summa"));
    addUnitEntries(f, parts);
    readOnly(f.addField("DEC:PRICE_IN", QStringLiteral("Цена закуп.:"), price))->setObjectName(QStringLiteral("priceIn"));
    ValueEdit* pack = f.addValue(QStringLiteral("Кол-во в упаковке:"), "n_7.2", &e.packSize);
    pack->setObjectName(QStringLiteral("packSize"));
    pack->setReadPicture("n_15.2");
    readOnly(f.addField("DEC:PRICE_OUT", QStringLiteral("Цена реализ.:"), price))->setObjectName(QStringLiteral("priceOut"));
    ValueEdit* inStock = f.addValue(QStringLiteral("Кол-во(на складе):"), qty, &e.stockQuantity);
    inStock->setObjectName(QStringLiteral("inStock"));
    // The stock quantity comes from the editor and is shown only, never typed.
    inStock->setReadOnly(true);
    inStock->setFocusPolicy(Qt::NoFocus);
    auto* byRemainders = new QCheckBox(QStringLiteral("Ввод продаж по остаткам"), &f);
    byRemainders->setObjectName(QStringLiteral("byRemainders"));
    byRemainders->setChecked(s.saleByRemainders);
    f.addRow({}, byRemainders);
    auto* wholesale = new QCheckBox(QStringLiteral("Продажа по опт. ценам"), &f);
    wholesale->setObjectName(QStringLiteral("wholesale"));
    wholesale->setChecked(s.saleWholesale);
    f.addRow({}, wholesale);
    showUnitsIfAllowed(f, parts, s.unitsAllowed);
    setButtonText(f.okButton(), "&OK", "");
    setButtonText(f.cancelButton(), "&Отменить", "");
    // Both pickers are disabled unless inserting.
    for (QPushButton* b : {parts.groupButton, stockButton})
        b->setEnabled(editable);

    // Places and pieces, or the remainder to leave in stock, as the option says.
    auto showEntry = [&] {
        // It reads the session flag rather than the box, so the toggle handler below must set
        // s.saleByRemainders before calling it, as it does.
        const bool rest = s.saleByRemainders;
        f.setRowHidden(places, rest);
        f.setRowHidden(pieces, rest);
        f.setRowHidden(remainder, !rest);
    };
    showEntry();
    QObject::connect(byRemainders, &QCheckBox::toggled, &f, [&](bool on) {
        s.saleByRemainders = on;
        showEntry();
    });
    QObject::connect(wholesale, &QCheckBox::toggled, &f, [&s](bool on) { s.saleWholesale = on; });

    bindLineFormParts(f, s, parts, lineDisplayOf(e));
    // Each accept hook passes the field just left to its own editor method. Places and pieces
    // share one method, and leaving the price reruns acceptQuantity.
    f.onAccepted(places, [&e] { e.acceptPlacesOrPieces(); });
    f.onAccepted(pieces, [&e] { e.acceptPlacesOrPieces(); });
    f.onAccepted(remainder, [&e] { e.acceptRemainder(); });
    f.onAccepted(pack, [&e] { e.acceptPackSize(); });
    f.onAccepted(calc, [&e] { e.acceptTypedQuantity(); });
    f.onAccepted(salePrice, [&e] { e.acceptQuantity(); });

    // Every picker runs between storeReadable and loadFields. Typed values reach the buffer before
    // the picker changes it, and the form then redisplays the result; without the first call a
    // reload would drop what was typed.
    auto pick = [&](auto choose) {
        f.storeReadable();
        choose();
        f.loadFields();
    };
    QObject::connect(stockButton, &QPushButton::clicked, &f, [&] {
        bool picked = false;
        pick([&] {
            // Only a completed selection fills the line. The chosen row is copied out of the VINAP
            // table buffer, and the session's wholesale flag is passed along with it.
            if (goods::ui::openStockList(s.goods, &f, Request::Select) == Response::Completed) {
                const store::VINAP row = s.store.table<store::VINAP>().rec();
                e.fillFromStock(row, s.saleWholesale);
                s.goods.ctx.lastGoodsName = row.NAME.str();
                picked = true;
            }
        });
        // After a pick, focus moves to the remainder or to places, matching the entry mode
        // currently shown.
        if (picked)
            focusAfterPick(s.saleByRemainders ? static_cast<QWidget*>(remainder) : places);
    });

    // Before the first line is saved in this session, ditto does nothing. copyDittoField handles
    // fields backed by the buffer; when it declines, the focused widget is matched against the
    // four editor-backed values instead.
    f.setDittoHook([&](QWidget* focused) {
        if (!s.lastSaleLine)
            return;
        const SaleLineDitto& d = *s.lastSaleLine;
        if (copyDittoField(focused, lines.buffer(), &d.line))
            return;
        const std::map<QWidget*, std::pair<double*, double>> values = {{pack, {&e.packSize, d.packSize}},
                                                                      {places, {&e.places, d.places}},
                                                                      {pieces, {&e.pieces, d.pieces}},
                                                                      {remainder, {&e.remainder, d.remainder}}};
        if (const auto it = values.find(focused); it != values.end())
            *it->second.first = it->second.second;
    });
    // A line without goods is refused before any save. A result of 2 reopens the editor with the
    // same action and still refuses OK, and any other non-zero result keeps the form open as well.
    // The ditto snapshot is taken only after a save of 0, from the buffer and editor values as
    // they were saved.
    f.setSaveHook([&] {
        if (e.check() == LineCheck::NeedsGoods) {
            notifyError(s.store.messages(), QStringLiteral("Нужно выбрать товар!"));
            return false;
        }
        const int rc = e.save(*s.warnings);
        if (rc == 2)
            e.open(e.action()); // the line as the other station left it; the next OK goes from there
        if (rc != 0)
            return false;
        s.lastSaleLine = SaleLineDitto{lines.rec(), e.packSize, e.places, e.pieces, e.remainder};
        return true;
    });
    // The answer to message 32 must be Yes. The removal is the editor's save, because the editor
    // was opened with the action that lineAction gives for Delete. A failed save returns nullopt
    // rather than Cancelled.
    f.setDeleteHook([&]() -> std::optional<Response> {
        if (s.store.message(32) != store::Button::Yes)
            return Response::Cancelled;
        if (e.save(*s.warnings) == 0)
            return Response::Completed;
        return std::nullopt;
    });
    f.setCancelHook([&] {
        restoreOpened(f, lines);
    });
    // The click is queued with zero delay, so it runs once run() has the form's event loop going
    // and the picker opens over the visible form.
    if (request == Request::Insert)
        QTimer::singleShot(0, stockButton, [stockButton] { stockButton->click(); });
    return f.run();
}

// A two-field form for the highlighted line: the name is shown and only CALC can be typed. OK
// saves through a SaleLineEditor opened for Change. Unlike the full form, it makes no goods check
// and takes no ditto snapshot.
Response runQuickQuantity(DocumentSession& s, QWidget* parent)
{
    auto& lines = s.store.open<store::DECRASE>();
    SaleLineEditor e(s.store, s.defaultVat);
    e.open(LineAction::Change);

    FormWindow f(s.store, lines, Request::Change, parent);
    f.setObjectName(QStringLiteral("QuickQuantity"));
    readOnly(f.addField("DEC:NAME", {}, "s30"))->setObjectName(QStringLiteral("name"));
    f.addField("DEC:CALC", QStringLiteral("Кол-во"), "n-_12.2")->setObjectName(QStringLiteral("calc"));
    setButtonText(f.okButton(), "&OK", "");
    setButtonText(f.cancelButton(), "&Отменить", "");
    f.setSaveHook([&] {
        const int rc = e.save(*s.warnings);
        // A result of 2 reopens the editor on the line, so the next OK starts from it. Only a
        // result of 0 lets the form close.
        if (rc == 2)
            e.open(LineAction::Change);
        return rc == 0;
    });
    f.setCancelHook([&] {
        restoreOpened(f, lines);
    });
    return f.run();
}

} // namespace zolvar::documents::ui
