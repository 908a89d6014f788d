/*
 * Runs the list of sale headers with its tabs, totals footer, note search and debt button.
 * openSaleList opens the header, line and client tables and always builds the today tab; when the
 * user is not a storekeeper, it also builds four more. A shared Followed record tracks the
 * highlighted document, so the buyer and date tabs and the footer totals follow it. listTotals
 * sums each tab with a range and filter written in code to match the tab, and runNoteSearch marks
 * documents for the search tab. Insert, change and delete go to runSaleHeaderForm.
 */
#include "documents/ui/sale_windows.h"

#include "documents/note_search.h"
#include "documents/ui/document_list.h"
#include "documents/ui/document_template.h"
#include "documents/ui/form_parts.h"
#include "money/ui/client_windows.h"
#include "platform/codepage.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "widgets/list_window.h"
#include "widgets/progress_window.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <memory>

namespace zolvar::documents::ui {

using namespace widgets;
using platform::isam::IsamFile;
using platform::isam::NoError;
using runtime::Amount;
namespace cp = platform::cp1251;

namespace {


// The order must match the order of the addTab calls, because currentTab() is cast straight to
// this enum. A storekeeper sees only Today, which is index 0.
enum class SaleTab { Today, All, Buyer, Date, Search };
// The tab bar's index for the search tab, compared in the currentChanged handler.
constexpr int kSearchTab = static_cast<int>(SaleTab::Search);

/** The buyer and the date of the document highlighted last: the "Покупатель" and "Дата" tabs
 *  show the documents of these. */
struct Followed {
    std::int16_t buyer = 0;
    std::int32_t date = 0;
};

// Sums of SUMMA and SUMMA1 over one tab, plus the number of documents counted.
struct SaleListTotals {
    Amount summa;
    Amount summa1;
    int count = 0;
};

// A header with any AUTO_D text is left out of every tab that uses the CLIP(DDE:AUTO_D) = ''
// filter, which is every tab but the search tab.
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
    // Every tab walks KEY_DATE except the buyer tab, which switches to KEY_PRV.
    int key = layout.keyIndex("KEY_DATE");
    // The defaults accept every record in range and skip hidden ones; each case below narrows one
    // of these two.
    std::function<bool(const store::DDECRASE&)> inRange = [](const store::DDECRASE&) { return true; };
    std::function<bool(const store::DDECRASE&)> passes = [](const store::DDECRASE& x) { return !hidden(x); };
    bool ranged = true;
    switch (tab) {
    case SaleTab::Today:
    case SaleTab::Date: {
        // Today is ranged on the session's work date and Date on the followed date. Both walks
        // stop at the first record of another day.
        const std::int32_t day = tab == SaleTab::Today ? s.workDate : followed.date;
        r.DATE = day;
        inRange = [day](const store::DDECRASE& x) { return x.DATE == day; };
        break;
    }
    case SaleTab::Buyer: {
        key = layout.keyIndex("KEY_PRV");
        const std::int16_t id = followed.buyer;
        // The buyer tab seeks on the followed PRV_IDX and stops at the first header of another
        // buyer.
        r.PRV_IDX = id;
        inRange = [id](const store::DDECRASE& x) { return x.PRV_IDX == id; };
        break;
    }
    // The search tab counts only marked headers, hidden or not, then falls through to All. Neither
    // has a range, so both walk the whole key.
    case SaleTab::Search: passes = [](const store::DDECRASE& x) { return isMarked(x); }; [[fallthrough]];
    case SaleTab::All: ranged = false; break;
    }
    // Ranged walks seek with the prepared record; the others start before the key's first entry. A
    // failing seek or read simply ends the sums, with no message.
    int rc = ranged ? f.setAt(key, &r) : f.setBefore(key);
    // A record past the range ends the loop, while a record rejected by the filter is skipped
    // without ending it.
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

// Asks for note text and, unless keepsPreviousMarks says the earlier marks stay, runs a
// NoteSearchPass under a progress window. It returns true only when a new pass ran. The text is
// stored in the session whenever OK is pressed, so the next search starts from it.
bool runNoteSearch(DocumentSession& s, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("NoteSearch"));
    d.setWindowTitle(QStringLiteral("Фильтр по примечанию"));
    auto* text = new QLineEdit(&d);
    text->setObjectName(QStringLiteral("noteText"));
    text->setMaxLength(80);
    text->setText(QString::fromStdString(s.noteSearchText));
    text->selectAll();
    // The two labels form a single hint line, "+" beside the words for showing the previous search
    // result.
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
    // The session keeps the text in UTF-8; the search is given its cp1251 form.
    const std::string searched = cp::fromUtf8(s.noteSearchText);
    if (keepsPreviousMarks(searched))
        return false;
    NoteSearchPass pass(s.store, searched);
    // ProgressWindow runs the pass with kNoteSearchRecordsPerTick, and the counter label asks the
    // pass for its text.
    ProgressWindow progress(pass, kNoteSearchRecordsPerTick, parent);
    progress.setTexts(QStringLiteral("Фильтр по примечанию"), {});
    progress.setCounterText([&pass] { return QString::fromStdString(pass.progressText()); });
    progress.exec();
    return true;
}

// Returns the list's response. When chosen is non-null it receives what w.chosen gives for the
// header type; in Select mode, the select button decides whether that can be chosen.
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

    // The row handler writes this record, while the tab ranges and the totals hook read it when
    // they run. That is how the buyer and date tabs follow the last highlighted document; both
    // fields are 0 until a row is highlighted.
    auto followed = std::make_shared<Followed>();
    // The day is a callback read each time the range is applied. The today tab therefore follows a
    // changed work date, and the date tab follows the latest highlight.
    auto byDate = [](std::function<std::int32_t()> day) {
        return KeyRange{1, [day](void* r) { static_cast<store::DDECRASE*>(r)->DATE = day(); }, {}};
    };
    const std::string shown = "CLIP(DDE:AUTO_D) = ''";
    w.addTab({QStringLiteral("Сегодня"), QStringLiteral("только не сегодняшний день"), "DDE:KEY_DATE",
              byDate([&s] { return s.workDate; }), shown, {}});
    // Storekeepers get only the today tab; the SaleTab cast still works because Today comes first.
    if (!s.storekeeper) {
        w.addTab({QStringLiteral("Все"), QStringLiteral("за все время"), "DDE:KEY_DATE", {}, shown, {}});
        w.addTab({QStringLiteral("Покупатель"), QStringLiteral("только для выбранного покупателя"), "DDE:KEY_PRV",
                  KeyRange{1, [followed](void* r) { static_cast<store::DDECRASE*>(r)->PRV_IDX = followed->buyer; }, {}},
                  shown, {}});
        w.addTab({QStringLiteral("Дата"), QStringLiteral("только на выбранную дату"), "DDE:KEY_DATE",
                  byDate([followed] { return followed->date; }), shown, {}});
        // The search tab has neither a range nor the hidden filter; it shows headers whose COD is
        // '+'.
        w.addTab({QStringLiteral("Поиск"), {}, "DDE:KEY_DATE", {}, "DDE:COD = '+'", {}});
    }

    // A buyer name cache keyed by PRV_IDX. The totals hook clears it on each refresh, so names are
    // looked up again after every reload.
    auto names = std::make_shared<std::map<std::int16_t, QString>>();
    ListColumn buyer = clientNameColumn(s.store, QStringLiteral("Покупатель/Получатель"),
        [](const void* rec) { return static_cast<const store::DDECRASE*>(rec)->PRV_IDX; }, names);
    w.setColumns({{QStringLiteral("No док."), "DDE:DOCNUMBER", "s8", {}, false},
                  {QStringLiteral("Дата"), "DDE:DATE", "d6.", {}, false},
                  {QStringLiteral("Сумма"), "DDE:SUMMA", "n-_13.2B", {}, false},
                  {QStringLiteral("Сумма опл."), "DDE:SUMMA1", "n-_13.2B", {}, false},
                  buyer,
                  {QStringLiteral("Документ"), "DDE:DOCUMENT", "s30", {}, false},
                  {QStringLiteral("Примечание"), "DDE:DESCRIPTOR", "s30", {}, false}});

    auto label = [&w](const char* name) { return footerLabel(w, name); };
    QLabel* period = label("period");
    QLabel* workDate = label("workDate");
    QLabel* summa = label("totalDue");
    QLabel* summa1 = label("totalPaid");
    QLabel* owed = label("totalOwed");
    QLabel* count = label("count");
    QLabel* templateName = label("templateName");
    period->setText(periodText(s.periodBegin, s.periodEnd));
    period->setVisible(!s.storekeeper);
    auto* footer = w.footer();
    footer->addWidget(period);
    footer->addWidget(workDate);
    footer->addWidget(summa);
    footer->addWidget(summa1);
    footer->addWidget(owed);
    footer->addWidget(count);
    footer->addStretch();
    footer->addWidget(templateName);

    // Runs on each refresh. It clears the name cache, shows the work date and the current tab's
    // sums, and shows owed as due minus paid; for example, 1500.00 due and 1200.00 paid shows
    // 300.00. Select is enabled only when the list was opened to select and has rows.
    w.setTotals([&s, followed, names, workDate, summa, summa1, owed, count, request](ListWindow& list) {
        names->clear();
        workDate->setText(QString::fromStdString(runtime::formatPicture(s.workDate, "d6.")));
        const SaleListTotals tot = listTotals(s, static_cast<SaleTab>(list.currentTab()), *followed);
        summa->setText(pictureText(tot.summa.toReal(), "n-_14.2B"));
        summa1->setText(pictureText(tot.summa1.toReal(), "n-_14.2B"));
        owed->setText(pictureText((tot.summa - tot.summa1).toReal(), "n-_14.2B"));
        count->setText(pictureText(tot.count, "n_6"));
        list.selectButton()->setEnabled(request == Request::Select && list.model()->rowCount() > 0);
    });
    // Each new highlight updates Followed and makes its buyer the current client in PRIVAT. The
    // lookup is skipped only when both the followed buyer and the PRIVAT buffer already hold this
    // id. The debt button relies on that buffer.
    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&s, &w, followed](const QModelIndex& current) {
                         // An index past the model's rows is ignored rather than read as a record.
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
        // The visibility check stops tab changes made while the window is still hidden from
        // starting a search.
        if (tab != kSearchTab || !w.isVisible())
            return;
        // The list refreshes even when the dialog was closed or the previous marks were kept.
        runNoteSearch(s, &w);
        w.refresh();
    });

    setButtonText(w.insertButton(), "&Добавить", "добавить новую");
    setButtonText(w.changeButton(), "&Изменить", "изменить выбранную");
    setButtonText(w.deleteButton(), "&Стереть", "стереть выбранную");
    setButtonText(w.closeButton(), "Закрыть", "закончить с продажами");
    setButtonText(w.selectButton(), "&Выбрать", "");
    // The template is tied to this list and remembered after the list closes.
    DocumentTemplate tpl(s, "factou");
    addTemplateButtons(w, s, tpl, templateName);

    QPushButton* debt = addListButton(w, "Долг", "Посчитать долг\nдля выбранного\nклиента", "debt");
    QObject::connect(debt, &QPushButton::clicked, &w, [&s, &w] {
        // The buyer of the highlighted document is the current client.
        const std::string name = s.store.table<store::PRIVAT>().rec().NAME.str();
        // With no current client name, as before any row has been highlighted, the debt button
        // does nothing.
        if (!name.empty())
            money::ui::computeDebtsWithWindow(s.clients, &w, name);
    });

    auto* monthDoc = new QCheckBox(QStringLiteral("Тип док."), &w);
    monthDoc->setObjectName(QStringLiteral("monthDocument"));
    monthDoc->setToolTip(QStringLiteral("установите эту опцию, если вам нужно напечатать в одном документе весь товар "
                                        "за текущий месяц для выбранного покупателя"));
    footer->addWidget(monthDoc);
    monthDoc->setVisible(s.monthDocuments);
    // Month printing per client starts off and is reset after exec, so the option lasts only while
    // this list is open.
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

} // namespace zolvar::documents::ui
