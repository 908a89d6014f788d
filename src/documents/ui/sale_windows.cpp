/*
 * Holds the sale windows: the header list, the header form, the lines list, the line form and the
 * quick quantity form. On insert, a header form reserves a document number and opens the lines
 * list for that header. It takes the lines' total as the amount due and gives the document back
 * when the insert does not complete. The lines list and forms work on DECRASE rows for the
 * header's DOCID, with a SaleLineEditor computing and saving each line. Session flags and the last
 * saved header and line carry settings and ditto values between windows, and a buyer named ПРОЧИЕ
 * in any case is recorded as paying in full.
 */
#include "documents/ui/sale_windows.h"

#include "documents/document_header.h"
#include "documents/header_operations.h"
#include "documents/note_search.h"
#include "documents/sale_line_editor.h"
#include "documents/ui/document_list.h"
#include "documents/ui/document_template.h"
#include "documents/ui/form_parts.h"
#include "goods/ui/reference_windows.h"
#include "goods/ui/stock_windows.h"
#include "money/ui/client_windows.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "store/vat_rates.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/picture_edit.h"
#include "widgets/progress_window.h"
#include "widgets/value_edit.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace zolvar::documents::ui {

using namespace widgets;
using platform::isam::IsamFile;
using platform::isam::NoError;
using platform::isam::RecordNotAvailable;
using runtime::Amount;
namespace cp = platform::cp1251;

namespace {

// The list kind passed to pickListEntry when choosing the group filter.
constexpr std::uint8_t kGoodsGroups = 4;
/** The buyer who always pays in full. */
constexpr std::string_view kAnonymousBuyerUtf8 = "ПРОЧИЕ";

// The name is written in UTF-8 and converted to cp1251, the encoding that client names are
// compared in.
std::string anonymousBuyer() { return cp::fromUtf8(kAnonymousBuyerUtf8); }

// Both names are upper-cased in cp1251 before comparing. An empty name never counts as anonymous,
// whatever the id.
bool isAnonymousBuyer(store::DataStore& store, std::int16_t id)
{
    const std::string name = clientName(store, id);
    return !name.empty() && cp::upper(name) == cp::upper(anonymousBuyer());
}

// ---- the sales list -----------------------------------------------------------------------

enum class SaleTab { Today, All, Buyer, Date, Search };
// Tabs are added in SaleTab order, so the tab bar's index can be cast directly; this constant is
// the search tab's index.
constexpr int kSearchTab = static_cast<int>(SaleTab::Search);

/** The buyer and the date of the document highlighted last: the "Покупатель" and "Дата" tabs
 *  show the documents of these. */
struct Followed {
    // Both fields start at 0, so until a row is highlighted the buyer and date tabs are ranged on
    // id 0 and day 0.
    std::int16_t buyer = 0;
    std::int32_t date = 0;
};

// Due and paid sums over one tab, plus the count of documents added.
struct SaleListTotals {
    Amount summa;
    Amount summa1;
    int count = 0;
};

// Any AUTO_D text hides a header from the tabs filtered on CLIP(DDE:AUTO_D) = ''.
bool hidden(const store::DDECRASE& h) { return !h.AUTO_D.empty(); }

/** The totals of the documents a tab shows, walked in the tab's key from its range's start
 *  with the tab's filter. */
SaleListTotals listTotals(DocumentSession& s, SaleTab tab, const Followed& followed)
{
    SaleListTotals totals;
    auto& t = s.store.open<store::DDECRASE>();
    IsamFile& f = t.file();
    const auto& layout = store::DDECRASE::layout();
    store::DDECRASE r;
    f.clearRecord(&r);
    // KEY_DATE is the default key; only the buyer tab replaces it with KEY_PRV.
    int key = layout.keyIndex("KEY_DATE");
    // By default every record is in range and only hidden ones are skipped. The cases below
    // replace one predicate or the other.
    std::function<bool(const store::DDECRASE&)> inRange = [](const store::DDECRASE&) { return true; };
    std::function<bool(const store::DDECRASE&)> passes = [](const store::DDECRASE& x) { return !hidden(x); };
    bool ranged = true;
    switch (tab) {
    case SaleTab::Today:
    case SaleTab::Date: {
        // The today tab uses the session's work date and the date tab uses the followed date. The
        // walk ends at the first header of a different day.
        const std::int32_t day = tab == SaleTab::Today ? s.workDate : followed.date;
        r.DATE = day;
        inRange = [day](const store::DDECRASE& x) { return x.DATE == day; };
        break;
    }
    case SaleTab::Buyer: {
        key = layout.keyIndex("KEY_PRV");
        const std::int16_t id = followed.buyer;
        // The seek goes to the followed buyer, and the first header of another buyer ends the
        // walk.
        r.PRV_IDX = id;
        inRange = [id](const store::DDECRASE& x) { return x.PRV_IDX == id; };
        break;
    }
    // The search tab swaps the filter for the mark test, which ignores AUTO_D, then shares All's
    // unranged walk over the whole key.
    case SaleTab::Search: passes = [](const store::DDECRASE& x) { return isMarked(x); }; [[fallthrough]];
    case SaleTab::All: ranged = false; break;
    }
    // An unranged walk starts before the key's first entry. A failed seek or read ends the sums
    // silently, and the totals gathered so far are returned.
    int rc = ranged ? f.setAt(key, &r) : f.setBefore(key);
    // Leaving the range stops the walk, whereas a record failing the filter is only skipped.
    while (rc == NoError && (rc = f.next(&r)) == NoError && inRange(r)) {
        if (!passes(r))
            continue;
        totals.summa += Amount::fromReal(r.SUMMA);
        totals.summa1 += Amount::fromReal(r.SUMMA1);
        ++totals.count;
    }
    return totals;
}

// Adds an extra button to the list's button row. autoDefault is off, so focusing it does not make
// it the default button.
QPushButton* listButton(ListWindow& w, const char* text, const char* tipText, const char* name)
{
    auto* b = new QPushButton(QString::fromUtf8(text), &w);
    b->setToolTip(QString::fromUtf8(tipText));
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    w.addButton(b);
    return b;
}

} // namespace

// Shows the note filter dialog. The text is kept in the session once OK is pressed. When
// keepsPreviousMarks accepts the cp1251 text, no search runs and the result is false; otherwise a
// NoteSearchPass runs under a progress window and the result is true.
bool runNoteSearch(DocumentSession& s, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("NoteSearch"));
    d.setWindowTitle(QStringLiteral("Фильтр по примечанию"));
    auto* text = new QLineEdit(&d);
    text->setObjectName(QStringLiteral("noteText"));
    // Input is capped at 80 characters.
    text->setMaxLength(80);
    text->setText(QString::fromStdString(s.noteSearchText));
    text->selectAll();
    // The "+" label and the words for showing the previous search result sit side by side as one
    // hint line.
    auto* plus = new QLabel(QStringLiteral("+"), &d);
    auto* previous = new QLabel(QStringLiteral("Показать предыдущий\nрезультат поиска"), &d);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &d);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setToolTip(QStringLiteral("Выполнить"));
    ok->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), &d);
    close->setObjectName(QStringLiteral("close"));
    auto* hint = new QHBoxLayout;
    hint->addWidget(plus);
    hint->addWidget(previous);
    hint->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(text);
    layout->addLayout(hint);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::reject);
    text->setFocus();
    if (d.exec() != QDialog::Accepted)
        return false;
    s.noteSearchText = text->text().toStdString();
    // The search works on the cp1251 form of the text, while the session copy stays UTF-8.
    const std::string searched = cp::fromUtf8(s.noteSearchText);
    if (keepsPreviousMarks(searched))
        return false;
    NoteSearchPass pass(s.store, searched);
    // The progress window runs the pass with kNoteSearchRecordsPerTick, and its counter text comes
    // from pass.progressText().
    ProgressWindow progress(pass, kNoteSearchRecordsPerTick, parent);
    progress.setTexts(QStringLiteral("Фильтр по примечанию"), {});
    progress.setCounterText([&pass] { return QString::fromStdString(pass.progressText()); });
    progress.exec();
    return true;
}

// Opens the header list for browsing or selecting. When chosen is given, it receives w.chosen for
// the header type after the list closes.
Response openSaleList(DocumentSession& s, QWidget* parent, Request request, std::optional<store::DDECRASE>* chosen)
{
    auto& t = s.store.open<store::DDECRASE>();
    s.store.open<store::DECRASE>();
    s.store.open<store::PRIVAT>();
    moveStorekeeperDate(s);

    ListWindow w(s.store, t, parent);
    w.setObjectName(QStringLiteral("SaleList"));
    w.setWindowTitle(QStringLiteral("Продажа товара"));
    w.setPositionSection("BrowseDecRase");
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);

    // The row handler writes this record; the buyer and date tab ranges and the totals hook read
    // it whenever they run.
    auto followed = std::make_shared<Followed>();
    // Each date tab takes a callback, so the range's day is read again each time the range is
    // applied rather than fixed when the tab is added.
    auto byDate = [](std::function<std::int32_t()> day) {
        return KeyRange{1, [day](void* r) { static_cast<store::DDECRASE*>(r)->DATE = day(); }, {}};
    };
    const std::string shown = "CLIP(DDE:AUTO_D) = ''";
    w.addTab({QStringLiteral("Сегодня"), QStringLiteral("только не сегодняшний день"), "DDE:KEY_DATE",
              byDate([&s] { return s.workDate; }), shown, {}});
    // The four extra tabs are built only for non-storekeepers, after Today, which keeps the
    // SaleTab indices valid in both cases.
    if (!s.storekeeper) {
        w.addTab({QStringLiteral("Все"), QStringLiteral("за все время"), "DDE:KEY_DATE", {}, shown, {}});
        w.addTab({QStringLiteral("Покупатель"), QStringLiteral("только для выбранного покупателя"), "DDE:KEY_PRV",
                  KeyRange{1, [followed](void* r) { static_cast<store::DDECRASE*>(r)->PRV_IDX = followed->buyer; }, {}},
                  shown, {}});
        w.addTab({QStringLiteral("Дата"), QStringLiteral("только на выбранную дату"), "DDE:KEY_DATE",
                  byDate([followed] { return followed->date; }), shown, {}});
        // Marked headers are shown through COD = '+', with no range and no AUTO_D filter.
        w.addTab({QStringLiteral("Поиск"), {}, "DDE:KEY_DATE", {}, "DDE:COD = '+'", {}});
    }

    auto names = std::make_shared<std::map<std::int16_t, QString>>();
    // The buyer column has no record field. Its lambda looks each PRV_IDX up once and caches the
    // name, and the totals hook empties the cache on every refresh.
    ListColumn buyer{QStringLiteral("Покупатель/Получатель"), {}, "s30",
                     [&s, names](const void* rec) {
                         const std::int16_t id = static_cast<const store::DDECRASE*>(rec)->PRV_IDX;
                         auto it = names->find(id);
                         if (it == names->end())
                             it = names->emplace(id, qs(clientName(s.store, id))).first;
                         return it->second;
                     },
                     false};
    w.setColumns({{QStringLiteral("No док."), "DDE:DOCNUMBER", "s8", {}, false},
                  {QStringLiteral("Дата"), "DDE:DATE", "d6.", {}, false},
                  {QStringLiteral("Сумма"), "DDE:SUMMA", "n-_13.2B", {}, false},
                  {QStringLiteral("Сумма опл."), "DDE:SUMMA1", "n-_13.2B", {}, false},
                  buyer,
                  {QStringLiteral("Документ"), "DDE:DOCUMENT", "s30", {}, false},
                  {QStringLiteral("Примечание"), "DDE:DESCRIPTOR", "s30", {}, false}});

    auto label = [&w](const char* name) {
        auto* l = new QLabel(&w);
        l->setObjectName(QString::fromUtf8(name));
        return l;
    };
    QLabel* period = label("period");
    QLabel* workDate = label("workDate");
    QLabel* summa = label("totalDue");
    QLabel* summa1 = label("totalPaid");
    QLabel* owed = label("totalOwed");
    QLabel* count = label("count");
    QLabel* templateName = label("templateName");
    // The period line is built from the session's begin and end dates in the d6. picture, and it
    // is shown only to non-storekeepers.
    period->setText(QStringLiteral("Период: %1 - %2")
                        .arg(QString::fromStdString(runtime::formatPicture(s.periodBegin, "d6.")),
                             QString::fromStdString(runtime::formatPicture(s.periodEnd, "d6."))));
    period->setVisible(!s.storekeeper);
    auto* footer = w.footer();
    footer->addWidget(period);
    footer->addWidget(workDate);
    // Each total gets a fixed caption label placed just before it.
    footer->addWidget(new QLabel(QStringLiteral("Сумма:"), &w));
    footer->addWidget(summa);
    footer->addWidget(new QLabel(QStringLiteral("Сумма опл.:"), &w));
    footer->addWidget(summa1);
    footer->addWidget(new QLabel(QStringLiteral("Долг:"), &w));
    footer->addWidget(owed);
    footer->addWidget(new QLabel(QStringLiteral("Док.:"), &w));
    footer->addWidget(count);
    footer->addStretch();
    footer->addWidget(templateName);

    // On every refresh the hook clears the name cache, prints the work date, and fills due, paid,
    // owed and count for the current tab. Owed is due minus paid, so 800.00 due and 800.00 paid
    // shows zero. Select is enabled only in Select mode with at least one row.
    w.setTotals([&s, followed, names, workDate, summa, summa1, owed, count, request](ListWindow& list) {
        names->clear();
        workDate->setText(QStringLiteral("Дата: ") + QString::fromStdString(runtime::formatPicture(s.workDate, "d6.")));
        const SaleListTotals tot = listTotals(s, static_cast<SaleTab>(list.currentTab()), *followed);
        summa->setText(pictureText(tot.summa.toReal(), "n-_14.2B"));
        summa1->setText(pictureText(tot.summa1.toReal(), "n-_14.2B"));
        owed->setText(pictureText((tot.summa - tot.summa1).toReal(), "n-_14.2B"));
        count->setText(pictureText(tot.count, "n_6"));
        list.selectButton()->setEnabled(request == Request::Select && list.model()->rowCount() > 0);
    });
    // Each new highlight updates Followed and, unless the followed buyer and the PRIVAT buffer
    // both already hold its PRV_IDX, makes that buyer the current client. The debt button reads
    // the client name from that buffer.
    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&s, &w, followed](const QModelIndex& current) {
                         // A current index past the model's rows is skipped rather than read as a
                         // record.
                         if (!current.isValid() || current.row() >= w.model()->rowCount())
                             return;
                         const auto* r = static_cast<const store::DDECRASE*>(w.model()->record(current.row()));
                         followed->date = r->DATE;
                         if (followed->buyer != r->PRV_IDX || s.store.table<store::PRIVAT>().rec().NAME_IDX != r->PRV_IDX)
                             makeCurrentClient(s.store, r->PRV_IDX);
                         followed->buyer = r->PRV_IDX;
                     });
    // "Поиск" asks for the text first; the list shows the marks once the search has run.
    QObject::connect(w.tabBar(), &QTabBar::currentChanged, &w, [&s, &w](int tab) {
        // The search runs only when the user switches to the search tab on a visible window;
        // changes made while building the window do nothing.
        if (tab != kSearchTab || !w.isVisible())
            return;
        runNoteSearch(s, &w);
        // The refresh runs whether or not a new search pass ran.
        w.refresh();
    });

    setButtonText(w.insertButton(), "&Добавить", "добавить новую");
    setButtonText(w.changeButton(), "&Изменить", "изменить выбранную");
    setButtonText(w.deleteButton(), "&Стереть", "стереть выбранную");
    setButtonText(w.closeButton(), "Закрыть", "закончить с продажами");
    setButtonText(w.selectButton(), "&Выбрать", "");
    // The template is tied to this list and its choice is saved once the list closes.
    DocumentTemplate tpl(s, "factou");
    addTemplateButtons(w, s, tpl, templateName);

    QPushButton* debt = listButton(w, "Долг", "Посчитать долг\nдля выбранного\nклиента", "debt");
    QObject::connect(debt, &QPushButton::clicked, &w, [&s, &w] {
        // The buyer of the highlighted document is the current client.
        const std::string name = s.store.table<store::PRIVAT>().rec().NAME.str();
        // Nothing happens while the current client has no name.
        if (!name.empty())
            money::ui::computeDebtsWithWindow(s.clients, &w, name);
    });

    auto* monthDoc = new QCheckBox(QStringLiteral("Тип док."), &w);
    monthDoc->setObjectName(QStringLiteral("monthDocument"));
    monthDoc->setToolTip(QStringLiteral("установите эту опцию, если вам нужно напечатать в одном документе весь товар "
                                        "за текущий месяц для выбранного покупателя"));
    footer->addWidget(monthDoc);
    monthDoc->setVisible(s.monthDocuments);
    // Month printing is forced off on entry and again after exec, so the option never outlives
    // this list.
    s.print.clientMonth = false;
    QObject::connect(monthDoc, &QCheckBox::toggled, &w, [&s](bool on) { s.print.clientMonth = on; });

    w.setForm([&s, &w](Request r) { return runSaleHeaderForm(s, &w, r); });
    w.setRequest(request);
    w.resize(960, 520);
    w.exec();
    tpl.remember();
    s.print.clientMonth = false;
    if (chosen)
        *chosen = w.chosen<store::DDECRASE>();
    return w.response();
}

// ---- the header form ----------------------------------------------------------------------

Response runSaleHeaderForm(DocumentSession& s, QWidget* parent, Request request)
{
    // Header form for insert, change and delete. On insert, the buffer is cleared and dated with
    // the work date, given the anonymous buyer if one exists, and given a reserved number. A
    // reservation of 0 returns Cancelled before any window is built.
    auto& t = s.store.open<store::DDECRASE>();
    s.store.open<store::DECRASE>();
    platform::Profile& profile = s.store.profile();

    // Numbering works on KEY_DOCID and is told to make 3 attempts before asking the user.
    store::Numbering numbering(s.store, t, store::DDECRASE::layout().keyIndex("KEY_DOCID"));
    numbering.setAttemptsBeforeQuestion(3);
    if (request == Request::Insert) {
        t.clearBuffer();
        store::DDECRASE& h = t.rec();
        h.DATE = s.workDate;
        h.DATE_RET = s.workDate;
        // If no client matches ПРОЧИЕ, PRV_IDX keeps its cleared value, and the buyer check will
        // then refuse OK until a buyer is chosen.
        if (const auto anonymous = clientByName(s.store, anonymousBuyer()))
            h.PRV_IDX = anonymous->NAME_IDX;
        const std::int32_t id = numbering.reserve();
        if (id == 0)
            return Response::Cancelled;
        // The reserved number goes into DOCNUMBER as text; for example, 1047 becomes "1047".
        t.rec().DOCNUMBER = std::to_string(id);
    }
    // docId is read once, after any reservation. The cancel and delete hooks and the final release
    // all use this value.
    const std::int32_t docId = t.rec().DOCID;
    // The percentage as the settings file holds it; anything unreadable is no discount.
    double discount = QString::fromStdString(profile.read("Other", "DISCOUNT", "0")).trimmed().replace(',', '.').toDouble();
    // Becomes true once the lines list comes back with lines, outside delete, and never turns
    // false again; the leave guard returns it.
    bool linesEntered = false;

    FormWindow f(s.store, t, request, parent);
    f.setObjectName(QStringLiteral("SaleHeaderForm"));
    f.setWindowTitle(QStringLiteral("Продажа товара"));
    f.setDittoName("DDECRASE-form");
    auto* caption = new QLabel(captionOf(request), &f);
    caption->setObjectName(QStringLiteral("caption"));
    f.addRow({}, caption);

    // The buyer name is display-only. The load hook fills it, and only the choose button changes
    // PRV_IDX.
    auto* buyer = new QLineEdit(&f);
    buyer->setObjectName(QStringLiteral("buyer"));
    buyer->setReadOnly(true);
    buyer->setFocusPolicy(Qt::NoFocus);
    QPushButton* choose = makeButton(&f, "Выбрать", "нажми для выбора покупателя", "chooseBuyer");
    f.addRow(QStringLiteral("Покупатель:"), buyer);
    f.addBeside(buyer, choose);
    f.keys().addEntry(choose);
    // A new document starts with focus on the buyer button.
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
    // Every load shows the name for the PRV_IDX in the record being loaded, so the name follows
    // picks, returns from the lines list and ditto.
    f.setLoadHook([&s, buyer](const void* rec) {
        buyer->setText(qs(clientName(s.store, static_cast<const store::DDECRASE*>(rec)->PRV_IDX)));
    });
    // Leaving the date field runs it through acceptDocumentDate with the work year and work date.
    // The save hook repeats this in case the field was never left.
    f.onAccepted(date, [&s, &t] { t.rec().DATE = acceptDocumentDate(t.rec().DATE, s.workYear, s.workDate); });
    // Typed fields are stored first so loadFields does not lose them. A picked client also becomes
    // the PRIVAT buffer, and a client with NAME_IDX 0 clears the shown name. Focus is set on the
    // lines button now and again after queued events, so it ends there even after the picker
    // closes.
    QObject::connect(choose, &QPushButton::clicked, &f, [&s, &f, &t, buyer, linesButton] {
        f.storeReadable();
        if (const auto client = money::ui::pickClient(s.clients, &f)) {
            t.rec().PRV_IDX = client->NAME_IDX;
            s.store.table<store::PRIVAT>().rec() = *client;
            if (t.rec().PRV_IDX == 0)
                buyer->clear();
        }
        f.loadFields();
        linesButton->setFocus();
        QTimer::singleShot(0, linesButton, [linesButton] { linesButton->setFocus(); });
    });
    // Runs the lines list, then copies the lines' sum into SUMMA, and into SUMMA1 too for the
    // anonymous buyer; for example, lines of 120.50 and 79.50 give 200.00. Lines returned outside
    // delete disable Cancel and set linesEntered and the session's linesChanged. If the final read
    // of the lines failed, the sum comes from the last refresh.
    auto openLines = [&] {
        f.storeReadable();
        const SaleLinesTotals tot = openSaleLines(s, &f);
        if (request != Request::Delete && tot.count > 0) {
            // The lines have moved the stock already: only OK may leave the form now.
            f.cancelButton()->setEnabled(false);
            s.linesChanged = true;
            linesEntered = true;
        }
        t.rec().SUMMA = tot.sum.toReal();
        if (isAnonymousBuyer(s.store, t.rec().PRV_IDX))
            t.rec().SUMMA1 = t.rec().SUMMA; // an anonymous buyer always pays in full
        f.loadFields();
    };
    QObject::connect(linesButton, &QPushButton::clicked, &f, openLines);
    // Typed fields are stored first. applyDiscount gets the store and the percentage; only when it
    // succeeds is the percentage written back to the profile in the n-_6.2 picture and the lines
    // list reopened, so the header picks up the new sum.
    QObject::connect(discountButton, &QPushButton::clicked, &f, [&] {
        f.storeReadable();
        if (!applyDiscount(s.store, discount))
            return;
        profile.write("Other", "DISCOUNT", pictureText(discount, "n-_6.2").toStdString());
        openLines();
    });
    new KeypadPlus(f, linesButton);

    // The guard returns linesEntered, which stays true once any lines were entered.
    f.setLeaveGuard([&linesEntered] { return linesEntered; });
    // Every request but delete needs a buyer; PRV_IDX 0 refuses OK with a message.
    f.setValidateHook([&s, &t, request] {
        if (request != Request::Delete && t.rec().PRV_IDX == 0) {
            notifyError(s.store.messages(), QStringLiteral("Поле Покупатель обязательно для заполнения"));
            return false;
        }
        return true;
    });
    // The date is normalised again, and full payment is reapplied in case the buyer changed after
    // the lines. linesChanged is cleared before saving, whatever the save returns. Only a save of
    // 0 keeps the reserved number and remembers the header for ditto.
    f.setSaveHook([&] {
        t.rec().DATE = acceptDocumentDate(t.rec().DATE, s.workYear, s.workDate);
        if (isAnonymousBuyer(s.store, t.rec().PRV_IDX))
            t.rec().SUMMA1 = t.rec().SUMMA;
        s.linesChanged = false;
        if (saveSaleHeader(s.store) != 0)
            return false;
        numbering.keep();
        s.lastSaleHeader = t.rec();
        return true;
    });
    // On an insert that holds a number, the document and any lines left in it are released, and
    // keep() follows only a release of 0. Every other request puts back the buffer as it was when
    // the form opened, provided that copy is exactly one header long.
    f.setCancelHook([&] {
        f.storeReadable();
        if (request == Request::Insert && numbering.number() != 0) {
            // The reserved number goes back, with any lines left in it, in one transaction.
            if (releaseDocument(s.store, DocumentKind::Sale, docId) == 0)
                numbering.keep();
            return;
        }
        const auto& original = f.original();
        if (original.size() == sizeof(store::DDECRASE))
            std::memcpy(t.buffer(), original.data(), original.size());
    });
    // A negative line count means the count failed, and any lines block the deletion with a
    // message. Only an empty document reaches message 32, and only a remove result of 0 completes.
    f.setDeleteHook([&]() -> std::optional<Response> {
        const int lines = documentLineCount(s.store, DocumentKind::Sale, docId);
        if (lines < 0)
            return std::nullopt;
        if (lines > 0) {
            notifyError(s.store.messages(), QStringLiteral("Сначала нужно удалить список товара"));
            return std::nullopt;
        }
        if (s.store.message(32) != store::Button::Yes)
            return Response::Cancelled;
        return s.store.remove(t) == 0 ? std::optional<Response>(Response::Completed) : std::nullopt;
    });
    // Copies the focused field's bytes from the last saved header at the field's offset and width.
    // Read-only, disabled and non-PictureEdit widgets are skipped, so neither the buyer nor the
    // amount due can be copied this way.
    f.setDittoHook([&s, &t](QWidget* focused) {
        auto* edit = qobject_cast<PictureEdit*>(focused);
        if (!s.lastSaleHeader || !edit || edit->isReadOnly() || !edit->isEnabled())
            return;
        const auto& fd = edit->field();
        std::memcpy(static_cast<char*>(t.buffer()) + fd.offset,
                    reinterpret_cast<const char*>(&*s.lastSaleHeader) + fd.offset, fd.width);
    });

    const Response r = f.run();
    // Any insert that ends other than Completed releases its document here while numbering still
    // reports a number.
    if (request == Request::Insert && r != Response::Completed && numbering.number() != 0)
        releaseDocument(s.store, DocumentKind::Sale, docId);
    // The flag is cleared on every way out of the form.
    s.linesChanged = false;
    return r;
}

// ---- the lines list -----------------------------------------------------------------------

std::optional<SaleLinesTotals> saleLinesTotals(store::DataStore& store, std::int32_t docId)
{
    // Sums one document's lines in KEY_DOCID order from the seek on its DOCID, in Amount, until
    // DOCID changes.
    auto& lines = store.open<store::DECRASE>();
    IsamFile& f = lines.file();
    store::DECRASE l;
    f.clearRecord(&l);
    l.DOCID = docId;
    SaleLinesTotals tot;
    // The cleared record carries only DOCID, so the seek depends on that value alone.
    int rc = f.setAt(store::DECRASE::layout().keyIndex("KEY_DOCID"), &l);
    // A failed seek skips the loop, and a line of another document ends it with rc still NoError.
    while (rc == NoError && (rc = f.next(&l)) == NoError && l.DOCID == docId) {
        tot.sum += Amount::fromReal(l.SUMMA);
        tot.quantity += Amount::fromReal(l.CALC);
        ++tot.count;
    }
    // RecordNotAvailable ends the walk normally. Other codes show message 35 with the table label
    // and return nullopt.
    if (rc != NoError && rc != RecordNotAvailable) {
        store.showError(35, lines.label(), f.lastError());
        return std::nullopt;
    }
    return tot;
}

// Runs the modal list of the current header's lines. It returns totals read after the list closes,
// or, if that read fails, those from the last refresh; the header form relies on the count to tell
// whether lines were entered.
SaleLinesTotals openSaleLines(DocumentSession& s, QWidget* parent)
{
    auto& lines = s.store.open<store::DECRASE>();
    auto& nds = s.store.open<store::NDS>();
    // docId is fixed when the list opens and drives both the tab range and every totals walk.
    const std::int32_t docId = s.store.table<store::DDECRASE>().rec().DOCID;

    ListWindow w(s.store, lines, parent);
    w.setObjectName(QStringLiteral("SaleLines"));
    w.setWindowTitle(QStringLiteral("Продажа  - список товара "));
    w.setWheelScrolling(s.wheelScrolling);
    // A single untitled tab, ranged on KEY_DOCID with this DOCID.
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
                       // The character at index 5 of UNIT keys the rate cache, so each letter is
                       // looked up in NDS at most once while the column exists.
                       const char letter = static_cast<const store::DECRASE*>(rec)->UNIT[5];
                       auto it = rates->find(letter);
                       if (it == rates->end()) {
                           // The NDS record is copied out and restored around vatRateOf, with
                           // defaultVat and MeansDefault passed for the lookup.
                           const store::NDS kept = nds.rec();
                           const double rate = store::vatRateOf(nds, letter, defaultVat, runtime::ZeroVatRate::MeansDefault);
                           nds.rec() = kept;
                           it = rates->emplace(letter, rate).first;
                       }
                       return pictureText(it->second, "n_6.2");
                   },
                   false}});

    auto* quantity = new QLabel(&w);
    quantity->setObjectName(QStringLiteral("totalQuantity"));
    auto* sum = new QLabel(&w);
    sum->setObjectName(QStringLiteral("totalSum"));
    w.footer()->addWidget(new QLabel(QStringLiteral("Кол-во:"), &w));
    w.footer()->addWidget(quantity);
    w.footer()->addWidget(new QLabel(QStringLiteral("Сумма:"), &w));
    w.footer()->addWidget(sum);
    w.footer()->addStretch();
    auto* quick = new QCheckBox(QStringLiteral("Кол-во"), &w);
    quick->setObjectName(QStringLiteral("quickQuantity"));
    quick->setToolTip(QStringLiteral("Быстрый ввод кол-ва товара"));
    quick->setChecked(s.quickQuantity);
    w.footer()->addWidget(quick);
    // The flag is stored at once; the form hook reads it on each Change.
    QObject::connect(quick, &QCheckBox::toggled, &w, [&s](bool on) { s.quickQuantity = on; });

    // Captured by reference in the totals hook, which is sound because exec returns before this
    // function does.
    SaleLinesTotals published;
    // If the walk fails, the labels and published keep their previous values.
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
    QPushButton* marked = listButton(w, "Добавить в список помеченный товар (серый товар)", "", "addMarked");
    QPushButton* marks = listButton(w, "Ассортимент на складе (поставить метки)", "", "setMarks");
    // Nothing changes when addMarkedGoods returns false.
    QObject::connect(marked, &QPushButton::clicked, &w, [&s, &w, quick] {
        if (!addMarkedGoods(s.store))
            return;
        // Each new line has quantity 0: the quick quantity gives each its own.
        quick->setChecked(true);
        w.refresh();
    });
    // Marks are set in the stock list, and the refresh then shows their effect.
    QObject::connect(marks, &QPushButton::clicked, &w, [&s, &w] {
        goods::ui::openStockList(s.goods, &w);
        w.refresh();
    });
    // The quick form handles Change only while the option is on; every other request uses the full
    // line form.
    w.setForm([&s, &w](Request r) {
        if (r == Request::Change && s.quickQuantity)
            return runQuickQuantity(s, &w);
        return runSaleLineForm(s, &w, r);
    });
    w.resize(860, 420);
    w.exec();
    // A last read at close reports the file as it now stands, falling back to the last published
    // totals if that read fails.
    if (const auto tot = saleLinesTotals(s.store, docId))
        published = *tot;
    return published;
}

// ---- the line form ------------------------------------------------------------------------

namespace {

// Anything other than Insert or Delete maps to Change.
LineAction lineAction(Request r)
{
    return r == Request::Insert ? LineAction::Insert : r == Request::Delete ? LineAction::Delete : LineAction::Change;
}

// Display-only and out of the focus chain, returning the same edit for chaining.
PictureEdit* readOnly(PictureEdit* e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// Full form for one line. The editor is opened before any field is bound, the pickers change it
// between storeReadable and loadFields, and the save hook turns its result into OK or a refusal.
// On insert the stock picker opens right after the form shows.
Response runSaleLineForm(DocumentSession& s, QWidget* parent, Request request)
{
    auto& lines = s.store.open<store::DECRASE>();
    s.store.open<store::DDECRASE>();
    SaleLineEditor e(s.store, s.defaultVat);
    e.open(lineAction(request));

    FormWindow f(s.store, lines, request, parent);
    f.setObjectName(QStringLiteral("SaleLineForm"));
    f.setWindowTitle(QStringLiteral("Продажа - товар"));
    f.setDittoName("DECRASE-form");
    auto* caption = new QLabel(captionOf(request), &f);
    caption->setObjectName(QStringLiteral("caption"));
    f.addRow({}, caption);
    // Only an insert may pick goods or change the group filter.
    const bool editable = request == Request::Insert;
    const std::string qty = s.quantityPicture;
    const std::string price = s.pricePicture;

    // Shows the group filter kept in the goods context. The load hook fills it, and only the group
    // button changes it.
    auto* group = new QLineEdit(&f);
    group->setObjectName(QStringLiteral("groupFilter"));
    group->setReadOnly(true);
    group->setFocusPolicy(Qt::NoFocus);
    f.addRow(QStringLiteral("Фильтр(группа товара):"), group);
    QPushButton* groupButton = makeButton(&f, "...", "", "groupButton");
    groupButton->setMaximumWidth(32);
    f.addBeside(group, groupButton);
    // Goods come from the stock only: what names the stock row is shown, not typed.
    readOnly(f.addField("DEC:SKLAD", QStringLiteral("Группа товара:"), "s25"))->setObjectName(QStringLiteral("group"));
    QPushButton* stockButton = makeButton(&f, "...", "нажми для\nвыбора товара", "stockButton");
    f.addBeside("DEC:SKLAD", stockButton);
    ValueEdit* places = f.addValue(QStringLiteral("Кол-во мест:"), qty, &e.places);
    places->setObjectName(QStringLiteral("places"));
    ValueEdit* pieces = f.addValue(QStringLiteral("Кол-во штук:"), qty, &e.pieces);
    pieces->setObjectName(QStringLiteral("pieces"));
    PictureEdit* calc = f.addField("DEC:CALC", QStringLiteral("Кол-во всего:"), qty);
    calc->setObjectName(QStringLiteral("calc"));
    ValueEdit* remainder =
        f.addValue(QStringLiteral("Остаток всего:"), qty, &e.remainder, QStringLiteral("укажите сколько оставить на складе"));
    remainder->setObjectName(QStringLiteral("remainder"));
    // The VAT rate is a label filled from the editor and is changed only through the VAT picker.
    auto* vat = new QLabel(&f);
    vat->setObjectName(QStringLiteral("vat"));
    f.addRow(QStringLiteral("НДС:"), vat);
    QPushButton* vatButton = makeButton(&f, "НДС", "", "vatButton");
    f.addBeside(vat, vatButton);
    PictureEdit* salePrice = f.addField("DEC:PRICE", QStringLiteral("Цена продажи"), price);
    salePrice->setObjectName(QStringLiteral("price"));
    readOnly(f.addField("DEC:NAME", QStringLiteral("Наименование:"), "s30"))->setObjectName(QStringLiteral("name"));
    f.addField("DEC:CALC1", QStringLiteral("Кол-во всего(*):"), qty)->setObjectName(QStringLiteral("calc1"));
    readOnly(f.addField("DEC:SUMMA", QStringLiteral("Сумма"), "n-_15.2"))->setObjectName(QStringLiteral("summa"));
    // The units are plain QLineEdits, not record fields. The load hook copies the editor's units
    // in, and the store hook writes them back in cp1251, at most five characters each.
    auto* unit = new QLineEdit(&f);
    unit->setObjectName(QStringLiteral("unit"));
    unit->setMaxLength(5);
    auto* unit1 = new QLineEdit(&f);
    unit1->setObjectName(QStringLiteral("unit1"));
    unit1->setMaxLength(5);
    f.addRow(QStringLiteral("Ед.изм.:"), unit);
    f.addRow(QStringLiteral("Ед.изм.мест:"), unit1);
    f.keys().addEntry(unit);
    f.keys().addEntry(unit1);
    readOnly(f.addField("DEC:PRICE_IN", QStringLiteral("Цена закуп.:"), price))->setObjectName(QStringLiteral("priceIn"));
    ValueEdit* pack = f.addValue(QStringLiteral("Кол-во в упаковке:"), "n_7.2", &e.packSize);
    pack->setObjectName(QStringLiteral("packSize"));
    pack->setReadPicture("n_15.2");
    readOnly(f.addField("DEC:PRICE_OUT", QStringLiteral("Цена реализ.:"), price))->setObjectName(QStringLiteral("priceOut"));
    ValueEdit* inStock = f.addValue(QStringLiteral("Кол-во(на складе):"), qty, &e.stockQuantity);
    inStock->setObjectName(QStringLiteral("inStock"));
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
    // With units not allowed, the unit rows and the VAT row are hidden.
    if (!s.unitsAllowed) {
        f.setRowHidden(unit, true);
        f.setRowHidden(unit1, true);
        f.setRowHidden(vat, true);
    }
    setButtonText(f.okButton(), "&OK", "");
    setButtonText(f.cancelButton(), "&Отменить", "");
    // Both pickers are enabled only on insert.
    for (QPushButton* b : {groupButton, stockButton})
        b->setEnabled(editable);

    // Places and pieces, or the remainder to leave in stock, as the option says.
    auto showEntry = [&] {
        // It reads the session flag, so the toggle handler must set s.saleByRemainders before
        // calling it.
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

    // On each load, the non-record widgets are refreshed from the goods context and the editor.
    f.setLoadHook([&](const void*) {
        group->setText(qs(s.goods.ctx.Groups.view()));
        vat->setText(pictureText(e.vat, "n6.2"));
        unit->setText(qs(e.unit));
        unit1->setText(qs(e.unit1));
    });
    // On store, the unit texts go back to the editor before the record buffer is used.
    f.setStoreHook([&](void*) {
        e.unit = cp::fromUtf8(unit->text().toStdString());
        e.unit1 = cp::fromUtf8(unit1->text().toStdString());
    });
    // Each accept hook passes the field just left to its own editor method; places and pieces
    // share one method.
    f.onAccepted(places, [&e] { e.acceptPlacesOrPieces(); });
    f.onAccepted(pieces, [&e] { e.acceptPlacesOrPieces(); });
    f.onAccepted(remainder, [&e] { e.acceptRemainder(); });
    f.onAccepted(pack, [&e] { e.acceptPackSize(); });
    f.onAccepted(calc, [&e] { e.acceptTypedQuantity(); });
    f.onAccepted(salePrice, [&e] { e.acceptQuantity(); });

    // Storing before the choice keeps typed values, and loading after it shows what the choice
    // changed.
    auto pick = [&](auto choose) {
        f.storeReadable();
        choose();
        f.loadFields();
    };
    // The filter lives in the goods context, so it outlasts this form.
    QObject::connect(groupButton, &QPushButton::clicked, &f, [&] {
        pick([&] {
            // A cancelled choice means every group.
            const auto chosen = goods::ui::pickListEntry(s.goods, &f, kGoodsGroups);
            s.goods.ctx.Groups = chosen ? chosen->NAME.view() : std::string_view{};
        });
    });
    QObject::connect(stockButton, &QPushButton::clicked, &f, [&] {
        bool picked = false;
        pick([&] {
            // Only a completed selection fills the line, from the VINAP buffer copy and the
            // wholesale flag.
            if (goods::ui::openStockList(s.goods, &f, Request::Select) == Response::Completed) {
                const store::VINAP row = s.store.table<store::VINAP>().rec();
                e.fillFromStock(row, s.saleWholesale);
                s.goods.ctx.lastGoodsName = row.NAME.str();
                picked = true;
            }
        });
        // Focus moves to the remainder or to places, matching the entry mode shown.
        if (picked)
            focusAfterPick(s.saleByRemainders ? static_cast<QWidget*>(remainder) : places);
    });
    QObject::connect(vatButton, &QPushButton::clicked, &f, [&] {
        pick([&] {
            // A chosen rate goes to chooseVat; cancelling leaves the editor's rate unchanged.
            if (const auto rate = goods::ui::pickVat(s.goods, &f))
                e.chooseVat(*rate);
        });
    });

    // Does nothing until a line has been saved in this session. For a PictureEdit, the field's
    // bytes are copied from the remembered line, and read-only or disabled ones end the hook
    // untouched. Other widgets are matched against the four editor-backed values.
    f.setDittoHook([&](QWidget* focused) {
        if (!s.lastSaleLine)
            return;
        const SaleLineDitto& d = *s.lastSaleLine;
        if (auto* edit = qobject_cast<PictureEdit*>(focused)) {
            if (edit->isReadOnly() || !edit->isEnabled())
                return;
            const auto& fd = edit->field();
            std::memcpy(static_cast<char*>(lines.buffer()) + fd.offset, reinterpret_cast<const char*>(&d.line) + fd.offset,
                        fd.width);
            return;
        }
        const std::map<QWidget*, std::pair<double*, double>> values = {{pack, {&e.packSize, d.packSize}},
                                                                      {places, {&e.places, d.places}},
                                                                      {pieces, {&e.pieces, d.pieces}},
                                                                      {remainder, {&e.remainder, d.remainder}}};
        if (const auto it = values.find(focused); it != values.end())
            *it->second.first = it->second.second;
    });
    // A line without goods is refused. A result of 2 reopens the editor and still refuses OK, as
    // any non-zero result does. After a save of 0, the buffer and editor values are remembered for
    // ditto.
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
    // Message 32 must be answered Yes. The editor, opened for Delete through lineAction, removes
    // the line on save, and a failed save returns nullopt.
    f.setDeleteHook([&]() -> std::optional<Response> {
        if (s.store.message(32) != store::Button::Yes)
            return Response::Cancelled;
        if (e.save(*s.warnings) == 0)
            return Response::Completed;
        return std::nullopt;
    });
    // The DECRASE buffer goes back to its copy from when the form opened, and only when that copy
    // is a whole record.
    f.setCancelHook([&] {
        const auto& original = f.original();
        if (original.size() == sizeof(store::DECRASE))
            std::memcpy(lines.buffer(), original.data(), original.size());
    });
    // The zero-delay click fires once run() has the form's event loop going.
    if (request == Request::Insert)
        QTimer::singleShot(0, stockButton, [stockButton] { stockButton->click(); });
    return f.run();
}

// Quantity-only form for the highlighted line, saved through a SaleLineEditor opened for Change,
// with no goods check and no ditto snapshot.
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
        // A result of 2 reopens the editor on the line; only a result of 0 closes the form.
        if (rc == 2)
            e.open(LineAction::Change);
        return rc == 0;
    });
    f.setCancelHook([&] {
        const auto& original = f.original();
        if (original.size() == sizeof(store::DECRASE))
            std::memcpy(lines.buffer(), original.data(), original.size());
    });
    return f.run();
}

} // namespace zolvar::documents::ui
