/*
 * Builds the stock register window over VINAP and the row form it opens, both working through the
 * shared GoodsSession. The list declares its tabs from kStockTabs and computes purchase and retail
 * totals in slices with TotalsRunner. It marks rows by a lone Ctrl or Shift tap or by MarkProcess
 * over the whole register, and launches export and the two stock reports. Its report switches
 * write straight into the session context, where reportInputsFromSession reads them. The row form
 * is a FormWindow whose entries are tied to a StockRowEditor, created fresh for each insert or
 * change, which holds the rules, ditto and save.
 */
#include "goods/ui/stock_windows.h"

#include "goods/list_tabs.h"
#include "goods/mark_process.h"
#include "goods/pricing.h"
#include "goods/reference_rules.h"
#include "goods/stock_row_editor.h"
#include "goods/stock_totals.h"
#include "goods/ui/card_windows.h"
#include "widgets/field_check.h"
#include "goods/ui/reference_windows.h"
#include "goods/ui/stock_report_window.h"
#include "goods/ui/transfer_windows.h"
#include "platform/codepage.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/progress_window.h"
#include "widgets/report_viewer.h"
#include "widgets/window_position.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace zolvar::goods::ui {

using namespace widgets;
namespace cp = platform::cp1251;

namespace {

// Record strings are Windows-1251: q converts them for display, while qu takes UTF-8 literals and
// field names.
QString q(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(cp1251)); }
QString qu(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
// Drops a leading '@' from a picture, so "@n-_12.2" becomes "n-_12.2"; a picture without it is
// returned unchanged.
std::string bare(std::string picture)
{
    if (!picture.empty() && picture.front() == '@')
        picture.erase(0, 1);
    return picture;
}

/** The stock row form, declared on the window kit's form: the VINAP fields, the package
 *  count and the units beside them, the rules of StockRowEditor run as entries are accepted,
 *  and the editor's save, cancel and ditto. */
Response runStockRowFormWindow(GoodsSession& s, StockRowEditor& e, QWidget* parent)
{
    auto& t = s.store.table<store::VINAP>();
    // Any request other than Insert opens the form in change mode.
    FormWindow f(s.store, t, e.request() == Request::Insert ? Request::Insert : Request::Change, parent);
    f.setObjectName(QStringLiteral("StockRowForm"));
    f.setWindowTitle(e.request() == Request::Insert ? QStringLiteral("Добавление новых данных")
                                                    : QStringLiteral("Редактирование данных"));
    const std::string price = s.pricePicture;
    const std::string qty = s.quantityPicture;
    // Maps each entry widget to its StockField, so the ditto hook can tell the editor which field
    // to repeat.
    std::map<QWidget*, StockField> ids;
    auto add = [&](const char* prompt, std::string_view field, std::string_view pic, StockField id) {
        PictureEdit* entry = f.addField(field, QString::fromUtf8(prompt), pic);
        entry->setObjectName(qu(field));
        ids[entry] = id;
        return entry;
    };
    add("Код:", "VIN:NUMBER", "n_13", StockField::Code);
    add("Метка:", "VIN:DATE", "n_13", StockField::Mark);
    f.setInitialFocus(add("Наименование:", "VIN:NAME", "s30", StockField::Name));
    // Buttons beside entries are not auto-default, so Enter in the form does not press them; the
    // "..." buttons are kept narrow.
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), &f);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        if (std::string_view(text) == "...")
            b->setMaximumWidth(32);
        return b;
    };
    auto* cardButton = button("...", "cardButton");
    cardButton->setToolTip(QStringLiteral("выбрать из карточек на товар"));
    f.addBeside("VIN:NAME", cardButton);
    // The card picker is offered only when the editor allows filling from a card.
    cardButton->setVisible(e.offersCardFill());
    add("Группа товара:", "VIN:SKLAD", "s25", StockField::Group);
    auto* groupButton = button("...", "groupButton");
    f.addBeside("VIN:SKLAD", groupButton);
    add("Цена закупочная:", "VIN:PRICE", price, StockField::Price);
    PictureEdit* price1 = add("Цена реализации:", "VIN:PRICE1", price, StockField::Price1);
    add("Цена реализ.опт.:", "VIN:CALC1", price, StockField::Wholesale);
    PictureEdit* calc = add("Кол-во(шт.):", "VIN:CALC", qty, StockField::Quantity);
    add("Сумма закупочная:", "VIN:SUMMA", "n-_15.2", StockField::Summa);
    add("Сумма реализации:", "VIN:SUMMA1", "n-_15.2", StockField::Summa1);
    // The package count lives in the editor, not in the record; it is shown with n_7.2 and its
    // read picture is n_15.2.
    ValueEdit* pack = f.addValue(QStringLiteral("Кол-во в упаковке:"), "n_7.2", &e.packQty);
    pack->setObjectName(QStringLiteral("packQty"));
    pack->setReadPicture("n_15.2");
    ids[pack] = StockField::PackQty;
    // The two unit entries are plain line edits tied to the editor by the load and store hooks.
    // Without the firm preference their rows are hidden, but they are still loaded and stored.
    auto* unit = new QLineEdit(&f);
    auto* places = new QLineEdit(&f);
    unit->setMaxLength(5);
    places->setMaxLength(5);
    ids[unit] = StockField::Unit;
    ids[places] = StockField::PlacesUnit;
    f.addRow(QStringLiteral("Ед.изм.:"), unit);
    f.addRow(QStringLiteral("Ед.изм.мест:"), places);
    if (!s.unitsAllowed) {
        f.setRowHidden(unit, true);
        f.setRowHidden(places, true);
    }
    // VAT is shown as a label and changes only through the НДС button and the VAT pick list.
    auto* vatRow = new QWidget(&f);
    auto* vatLayout = new QHBoxLayout(vatRow);
    vatLayout->setContentsMargins(0, 0, 0, 0);
    auto* vat = new QLabel(vatRow);
    auto* vatButton = button("НДС", "vatButton");
    vatButton->setParent(vatRow);
    vatButton->setToolTip(QStringLiteral("выбери НДС"));
    vatLayout->addWidget(vat, 1);
    vatLayout->addWidget(vatButton);
    f.addRow(QStringLiteral("НДС:"), vatRow);

    // On load, the unit texts and the VAT shown come from the editor, with the units converted
    // from Windows-1251.
    f.setLoadHook([&](const void*) {
        unit->setText(q(e.unit));
        places->setText(q(e.placesUnit));
        vat->setText(QString::fromStdString(runtime::formatPicture(e.vatShown, "n6.2B")).trimmed());
    });
    // On store, the unit texts go back to the editor in Windows-1251.
    f.setStoreHook([&](void*) {
        e.unit = cp::fromUtf8(unit->text().toStdString());
        e.placesUnit = cp::fromUtf8(places->text().toStdString());
    });
    // The sums follow the retail price and the quantity, never the purchase price alone.
    f.onAccepted(price1, [&] { e.acceptRetailPrice(); });
    f.onAccepted(calc, [&] { e.acceptQuantity(); });
    f.onAccepted(pack, [&] { e.acceptPackCount(); });
    // Each picker first stores the readable entries so the editor works on what was typed, then
    // runs the choice and reloads every entry to show what the editor changed.
    auto pick = [&](auto choose) {
        f.storeReadable();
        choose();
        f.loadFields();
    };
    QObject::connect(cardButton, &QPushButton::clicked, &f, [&] {
        pick([&] {
            if (const auto card = pickCard(s, &f))
                e.fillFromCard(*card);
        });
    });
    QObject::connect(groupButton, &QPushButton::clicked, &f, [&] {
        pick([&] {
            // pickListEntry sets Group_ID to kListGoodsGroups, and it stays so after the pick.
            if (const auto group = pickListEntry(s, &f, kListGoodsGroups))
                e.chooseGroup(group->NAME.view());
        });
    });
    QObject::connect(vatButton, &QPushButton::clicked, &f, [&] {
        pick([&] {
            if (const auto v = pickVat(s, &f))
                e.chooseVat(*v);
        });
    });
    // Ditto on a mapped entry asks the editor to repeat that field; other widgets are ignored.
    f.setDittoHook([&](QWidget* w) {
        const auto it = ids.find(w);
        if (it != ids.end())
            e.applyDitto(it->second);
    });
    f.setSaveHook([&] {
        // The package count rule runs once more before saving, as it does when that entry is
        // accepted.
        e.acceptPackCount();
        switch (e.save()) {
        case StockSave::Saved: return true;
        case StockSave::NeedsNameAndGroup: notifyError(s.store.messages(), qu(kNameAndGroupNotice)); return false;
        case StockSave::Failed: break;
        }
        // Every outcome but Saved returns false. On a duplicate key, the fields are reloaded and
        // focus goes to the entry of the clashing key.
        if (e.lastWrite().status == store::WriteStatus::Duplicate) {
            f.loadFields();
            f.focusKeyField(e.lastWrite());
        }
        return false;
    });
    f.setCancelHook([&] { e.cancel(); });
    const Response r = f.run();
    // Any outcome other than Completed also cancels the editor's changes.
    if (r != Response::Completed)
        e.cancel();
    return r;
}

/** The totals under the list, computed a slice per timer tick so the list stays usable on a
 *  big register; a new refresh restarts them. */
class TotalsRunner : public QObject {
public:
    // The runner is parented to the list window, so it is deleted with it. An interval of 0 makes
    // the timer fire whenever the event loop is idle.
    TotalsRunner(GoodsSession& s, ListWindow& w, QLabel* summa, QLabel* summa1)
        : QObject(&w), m_s(s), m_w(w), m_summa(summa), m_summa1(summa1)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void restart()
    {
        // A new StockTotals for the current tab replaces the old one and drops any count in
        // progress; the labels show "..." until it finishes.
        m_totals = std::make_unique<StockTotals>(m_s.store, m_s.ctx, static_cast<StockTab>(m_w.currentTab()));
        m_summa->setText(QStringLiteral("..."));
        m_summa1->setText(QStringLiteral("..."));
        m_timer.start();
    }
    bool busy() const { return m_timer.isActive(); }

private:
    void tick()
    {
        if (!m_totals) {
            m_timer.stop();
            return;
        }
        // Each tick asks for one slice of 20000; until the count is done, the next idle tick
        // carries on.
        const auto p = m_totals->step(20000);
        if (!p.done)
            return;
        m_timer.stop();
        // A failed count closes the list window as rejected.
        if (m_totals->failed()) {
            m_w.reject();
            return;
        }
        const auto& sums = m_totals->sums();
        // Both sums are formatted with n-_15.2 and trimmed of padding.
        m_summa->setText(QString::fromStdString(runtime::formatPicture(sums.summa.toReal(), "n-_15.2")).trimmed());
        m_summa1->setText(QString::fromStdString(runtime::formatPicture(sums.summa1.toReal(), "n-_15.2")).trimmed());
    }

    GoodsSession& m_s;
    ListWindow& m_w;
    QLabel* m_summa;
    QLabel* m_summa1;
    QTimer m_timer;
    std::unique_ptr<StockTotals> m_totals;
};

/** Ctrl alone marks the highlighted row, Shift alone clears its mark. */
class ModifierMarks : public QObject {
public:
    ModifierMarks(QObject* parent, std::function<void(int)> mark) : QObject(parent), m_mark(std::move(mark)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Only a fresh Ctrl or Shift press arms the mark. Any other key press, and even an
            // auto-repeated Ctrl or Shift, resets it to 0. Example: in Ctrl+C, Ctrl arms, C
            // resets, and releasing Ctrl marks nothing.
            m_alone = (k->key() == Qt::Key_Control || k->key() == Qt::Key_Shift) && !k->isAutoRepeat() ? k->key() : 0;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (!k->isAutoRepeat() && k->key() == m_alone) {
                const int key = m_alone;
                m_alone = 0;
                // A lone Ctrl passes mark 1, a lone Shift mark 0.
                m_mark(key == Qt::Key_Control ? 1 : 0);
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A mouse press between press and release also cancels the mark, so Ctrl-click or
            // Shift-click selection never marks.
            m_alone = 0;
        }
        // Events are never consumed, so the view still handles every key and click.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_mark;
    int m_alone = 0;
};

} // namespace

Response runStockRowForm(GoodsSession& s, QWidget* parent, Request request)
{
    // Each form gets a fresh editor, sharing the session's stock ditto memory and default VAT.
    StockRowEditor editor(s.store, s.stockDitto, s.defaultVat);
    // When the editor cannot open the request, no form is shown and the editor's response is
    // returned.
    if (!editor.open(request))
        return editor.response();
    runStockRowFormWindow(s, editor, parent);
    // The result is the editor's response, not the form's.
    return editor.response();
}

bool askMarkText(GoodsSession& s, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("MarkWindow"));
    d.setWindowTitle(QStringLiteral("Поставить метки"));
    auto* text = new QLineEdit(q(s.markText), &d);
    text->setObjectName(QStringLiteral("markText"));
    text->setMaxLength(30);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &d);
    ok->setObjectName(QStringLiteral("ok"));
    auto* cancel = new QPushButton(QStringLiteral("&Отменить"), &d);
    auto* form = new QFormLayout(&d);
    form->addRow(QStringLiteral("Название:"), text);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
    // The window's place is restored from the profile under "EnterLabel" and saved there again
    // after it closes.
    restoreWindowPosition(d, s.store.profile(), "EnterLabel", false);
    const bool accepted = d.exec() == QDialog::Accepted;
    saveWindowPosition(d, s.store.profile(), "EnterLabel");
    // Only OK changes markText, which is kept in Windows-1251 for the mark process.
    if (accepted)
        s.markText = cp::fromUtf8(text->text().toStdString());
    return accepted;
}

void openStockListFromMainMenu(GoodsSession& s, QWidget* parent)
{
    // Opening from the main menu starts with an empty mark text; other callers of openStockList
    // keep the previous one.
    s.markText.clear();
    openStockList(s, parent, Request::None);
}

Response openStockList(GoodsSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::VINAP>();
    ListWindow w(s.store, t, parent);
    w.setObjectName(QStringLiteral("StockList"));
    w.setWindowTitle(QStringLiteral("Ассортимент товара на складе"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    for (const ListTab& tab : kStockTabs) {
        widgets::ListTab decl{qu(tab.title), qu(tab.tip), std::string(tab.key), {}, std::string(tab.filter),
                                  std::string(tab.locatorField)};
        if (&tab == &stockTab(StockTab::Group) && !s.ctx.Groups.empty()) {
            // One group chosen: read that group's run of the group key instead of filtering a
            // register of any size; within the group the rows still come by name.
            const runtime::FixedString<30> group = s.ctx.Groups;
            decl.key = "VIN:KEY_HOST";
            decl.range.components = 1;
            decl.range.from = [group](void* rec) { static_cast<store::VINAP*>(rec)->SKLAD = group.view(); };
        }
        w.addTab(std::move(decl));
    }
    const std::string price = bare(s.pricePicture);
    const std::string qty = bare(s.quantityPicture);
    // The unit column is computed from UNIT through unitOf rather than bound to a field.
    ListColumn unit{QStringLiteral("Е.И."), {}, "s5",
                    [](const void* r) { return q(unitOf(static_cast<const store::VINAP*>(r)->UNIT)); }, false};
    w.setColumns({{QStringLiteral("Наименование"), "VIN:NAME", "s30", {}, false},
                  {QStringLiteral("Кол-во"), "VIN:CALC", "n-12.2B", {}, false},
                  unit,
                  {QStringLiteral("Цена з."), "VIN:PRICE", "n-10.2B", {}, false},
                  {QStringLiteral("Цена р."), "VIN:PRICE1", "n-10.2B", {}, false},
                  {QStringLiteral("Цена опт."), "VIN:CALC1", "n-10.2B", {}, false},
                  {QStringLiteral("Сумма з."), "VIN:SUMMA", "n-13.2B", {}, false},
                  {QStringLiteral("Сумма р."), "VIN:SUMMA1", "n-13.2B", {}, false},
                  {QStringLiteral("Группа"), "VIN:SKLAD", "s25", {}, false},
                  {QStringLiteral("Код"), "VIN:NUMBER", "n_13", {}, false}});
    // A row counts as marked when its DATE field, the form's "Метка", is not zero.
    w.setRowStyle([](const void* r) {
        RowStyle style;
        if (static_cast<const store::VINAP*>(r)->DATE != 0) {
            style.foreground = Qt::black;
            style.background = QColor(0xC0, 0xC0, 0xC0); // silver
            // Highlighted, a marked row stays grey on dark rather than white on grey like
            // every other row.
            style.highlight = QColor(0x40, 0x40, 0x40);
            style.highlightedText = QColor(0xC0, 0xC0, 0xC0);
        }
        return style;
    });
    // Unmarked rows are highlighted as white text on grey.
    QPalette pal = w.view()->palette();
    pal.setColor(QPalette::Highlight, Qt::gray);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    w.view()->setPalette(pal);

    // Columns may be hidden and shown again from the header's menu.
    QHeaderView* header = w.view()->horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is rebuilt on each right click, with each column's action checked when that column
    // is visible.
    QObject::connect(header, &QHeaderView::customContextMenuRequested, &w, [&](const QPoint& at) {
        QMenu menu(&w);
        QMenu* sub = menu.addMenu(QStringLiteral("Спрятать/показать колонку"));
        for (int c = 0; c < w.model()->columnCount(); ++c) {
            QAction* a = sub->addAction(w.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            a->setCheckable(true);
            a->setChecked(!w.view()->isColumnHidden(c));
            QObject::connect(a, &QAction::toggled, &w, [&w, c](bool shown) { w.setColumnHidden(c, !shown); });
        }
        menu.exec(header->mapToGlobal(at));
    });

    // Totals under the list.
    auto* summa = new QLabel(&w);
    summa->setObjectName(QStringLiteral("totalPurchase"));
    auto* summa1 = new QLabel(&w);
    summa1->setObjectName(QStringLiteral("totalRetail"));
    auto* totals = new TotalsRunner(s, w, summa, summa1);
    // Each totals call restarts the count for the current tab; Выбрать is enabled only in select
    // mode with at least one row.
    w.setTotals([totals, &w, &s, request](ListWindow&) {
        totals->restart();
        w.selectButton()->setEnabled(request == Request::Select && w.model()->rowCount() > 0);
        (void)s;
    });

    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&](const QModelIndex& current) {
                         // The highlighted row's name becomes the context's last goods name, which
                         // the next opening of the list looks for.
                         if (current.isValid() && current.row() < w.model()->rowCount())
                             s.ctx.lastGoodsName =
                                 static_cast<const store::VINAP*>(w.model()->record(current.row()))->NAME.str();
                     });
    w.setForm([&](Request r) { return runStockRowForm(s, &w, r); });
    w.insertButton()->setToolTip(QStringLiteral("товар лучше добавлять через поступление"));
    w.deleteButton()->setText(QStringLiteral("Удалить"));
    w.deleteButton()->setToolTip(QStringLiteral("удалять товар со склада не рекомендуется"));
    w.insertButton()->setText(QStringLiteral("Добавить"));
    w.changeButton()->setText(QStringLiteral("Изменить"));
    w.selectButton()->setText(QStringLiteral("Выбрать"));

    // Marks: the whole register by the process, then the highlighted row as the form saves it.
    auto markRow = [&](std::int32_t mark) {
        // The highlighted row is loaded into the buffer before the mark is written; if it cannot
        // be loaded, nothing is written.
        if (!w.currentToBuffer())
            return;
        setRowMark(s.store, mark);
    };
    auto runMarks = [&](const std::string& fragment, std::int32_t mark) {
        // The process and its progress window live in the inner block, so both are gone before the
        // row is touched. Afterwards the highlighted row is marked again, the list is reloaded and
        // the highlight is restored by row index.
        const int row = w.currentRow();
        {
            MarkProcess process(s.store, fragment, mark);
            ProgressWindow progress(process, kMarkRecordsPerTick, &w);
            progress.setTexts(qu(kMarkTitle), qu(kMarkText));
            progress.setFinishedText(qu(kMarkDone));
            progress.exec();
        }
        if (row >= 0) {
            w.setCurrentRow(row);
            markRow(mark);
        }
        w.refresh();
        w.setCurrentRow(row);
    };
    auto* clearAll = new QPushButton(QStringLiteral("Снять метки"), &w);
    clearAll->setObjectName(QStringLiteral("checkNo"));
    clearAll->setToolTip(QStringLiteral("убрать все метки"));
    auto* markAll = new QPushButton(QStringLiteral("Поставить метки"), &w);
    markAll->setObjectName(QStringLiteral("checkAll"));
    markAll->setToolTip(QStringLiteral("поставить метки"));
    // Clearing passes an empty fragment with mark 0.
    QObject::connect(clearAll, &QPushButton::clicked, &w, [&, runMarks] { runMarks({}, 0); });
    QObject::connect(markAll, &QPushButton::clicked, &w, [&, runMarks] {
        // Cancelling the mark window runs nothing.
        if (askMarkText(s, &w))
            runMarks(s.markText, 1);
    });
    // A lone Ctrl or Shift writes the mark to the highlighted row, then redraws only that row from
    // the file's current position.
    auto* modifiers = new ModifierMarks(&w, [&, markRow](int mark) {
        const int row = w.currentRow();
        if (row < 0)
            return;
        markRow(mark);
        w.model()->replaceRow(row, t.file().position());
    });
    w.view()->installEventFilter(modifiers);

    // Reports are built elsewhere; their buttons wait for them.
    auto* priceList = new QPushButton(QStringLiteral("&Прайс"), &w);
    auto* stockReport = new QPushButton(QStringLiteral("&Остатки"), &w);
    for (QPushButton* b : {priceList, stockReport})
        b->setEnabled(false);
    auto* exportCsv = new QPushButton(QStringLiteral("Э&кспорт"), &w);
    exportCsv->setObjectName(QStringLiteral("export"));
    exportCsv->setToolTip(QStringLiteral("экспорт данных в Excel"));
    QObject::connect(exportCsv, &QPushButton::clicked, &w, [&] { openExportWindow(s, &w); });
    for (QPushButton* b : {clearAll, markAll, priceList, stockReport, exportCsv})
        w.addButton(b);

    // Report switches, kept in the context for the reports.
    auto* switches = new QHBoxLayout;
    // Each switch writes straight into its context flag when toggled, so the reports read the
    // state as last clicked, even after this window closes.
    auto flag = [&](const char* text, bool* value, const char* name) {
        auto* box = new QCheckBox(QString::fromUtf8(text), &w);
        box->setObjectName(QString::fromUtf8(name));
        box->setChecked(*value);
        QObject::connect(box, &QCheckBox::toggled, &w, [value](bool on) { *value = on; });
        switches->addWidget(box);
        return box;
    };
    flag("опт.цена", &s.ctx.PriceOpt, "priceOpt");
    flag("Вкл.минус", &s.ctx.Minus, "minus");
    flag("Вкл.нуль", &s.ctx.Null, "null");
    flag("Разн.цены", &s.ctx.DiffPrices, "diffPrices");
    flag("товар только этих ->", &s.ctx.OnlyListedGroups, "onlyListed");
    auto* groups = new QPushButton(QStringLiteral("&Групп"), &w);
    groups->setToolTip(QStringLiteral("выбрать группы товара"));
    groups->setAutoDefault(false);
    switches->addWidget(groups);
    QObject::connect(groups, &QPushButton::clicked, &w, [&] {
        openPickList(s, &w, kListPriceGroups, Request::None);
        // The pick list leaves its kind behind; the list's own kind is for its lists only.
    });
    auto* variant = new QCheckBox(QStringLiteral("остатки I/II"), &w);
    variant->setObjectName(QStringLiteral("variant"));
    // Checked means variant 2; unchecked means variant 1.
    variant->setChecked(s.ctx.StockVariant == 2);
    QObject::connect(variant, &QCheckBox::toggled, &w, [&](bool two) { s.ctx.StockVariant = two ? 2 : 1; });
    switches->addWidget(variant);
    switches->addStretch();

    w.footer()->addWidget(new QLabel(QStringLiteral("Сумма з.:"), &w));
    w.footer()->addWidget(summa);
    w.footer()->addWidget(new QLabel(QStringLiteral("Сумма р.:"), &w));
    w.footer()->addWidget(summa1);
    w.footer()->addStretch();
    // The switches go below the list when the window's layout is vertical, and into the footer
    // otherwise.
    if (auto* box = qobject_cast<QVBoxLayout*>(w.layout()))
        box->addLayout(switches);
    else
        w.footer()->addLayout(switches);

    // The reports need a viewer to hand their pages to (the preview registers itself at start).
    priceList->setObjectName(QStringLiteral("priceList"));
    stockReport->setObjectName(QStringLiteral("stockReport"));
    // Without a registered viewer, both report buttons stay disabled.
    priceList->setEnabled(hasReportViewer());
    stockReport->setEnabled(hasReportViewer());
    const auto report = [&](StockReportKind kind) {
        // On the Группа tab, the report inputs take the chosen group.
        const bool groupTab = w.currentTab() == static_cast<int>(StockTab::Group);
        if (runStockReportWindow(s, &w, kind, groupTab) && kind == StockReportKind::PriceList)
            w.refresh(); // the preparation rewrote the price-list flags
    };
    QObject::connect(priceList, &QPushButton::clicked, &w, [report] { report(StockReportKind::PriceList); });
    QObject::connect(stockReport, &QPushButton::clicked, &w, [report] { report(StockReportKind::Stock); });

    w.setRequest(request);
    w.resize(980, 560);
    // Open on the goods name used last: on the first page when it is there, else where the
    // key puts it.
    // (Taken now: highlighting the first row when the list starts makes that row's name the
    // last-used one.)
    const std::string lastName = s.ctx.lastGoodsName;
    // This runs once the event loop is running and the list has loaded its rows. Nothing is sought
    // when there is no last name or on the AllByGroup tab. A loaded row with the same name is
    // highlighted; otherwise the list locates, by the tab's key, a record holding only that name.
    QTimer::singleShot(0, &w, [&, lastName] {
        if (lastName.empty() || w.currentTab() == static_cast<int>(StockTab::AllByGroup))
            return;
        store::VINAP at{};
        // The name goes through the record's fixed-size field, so it compares the same way the
        // stored rows do.
        at.NAME = lastName;
        for (int i = 0; i < w.model()->rowCount(); ++i) {
            if (static_cast<const store::VINAP*>(w.model()->record(i))->NAME == at.NAME) {
                w.setCurrentRow(i);
                return;
            }
        }
        w.setCurrentRow(w.model()->locate(&at));
    });
    w.exec();
    return w.response();
}

} // namespace zolvar::goods::ui
