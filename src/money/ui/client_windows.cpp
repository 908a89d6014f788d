/*
 * Builds the clients windows over the PRIVAT table: a list with "Все", "Группа" and "Отмеченные"
 * tabs, the card form, the group pick, marking, and the debtors report under a progress window.
 * The ClientsSession carries state between them. Group follows the highlighted client on the first
 * tab and feeds the second tab's filter, the total and the report. boss is the value a mark
 * writes, and lastCard holds the last saved card for the ditto key. With storekeeper set, the
 * total and the print button are hidden.
 */
#include "money/ui/client_windows.h"

#include "money/clients.h"
#include "money/debtors_report.h"
#include "money/debts.h"
#include "money/ui/named_list_pick.h"
#include "money/ui/record_delete.h"
#include "platform/codepage.h"
#include "runtime/picture.h"
#include "store/data_store.h"
#include "store/numbering.h"
#include "store/record_writer.h"
#include "widgets/field_check.h"
#include "widgets/form_window.h"
#include "widgets/list_window.h"
#include "widgets/progress_window.h"
#include "widgets/report_viewer.h"
#include "widgets/wait_window.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cstring>

namespace zolvar::money::ui {

using namespace widgets;
namespace cp = platform::cp1251;

namespace {

// The named-list kind passed to pickNamedListEntry when the client groups are listed.
constexpr std::uint8_t kClientGroups = 5;
// Clients per timer tick of the report's progress window.
constexpr int kReportClientsPerTick = 50;

// Converts without clipping, so any trailing spaces in the text are kept.
QString qs(std::string_view cp1251) { return QString::fromStdString(cp::toUtf8(cp1251)); }

QString balanceText(runtime::Amount a, const runtime::Picture& picture)
{
    return QString::fromStdString(picture.format(a.roundedTo(2).toReal())).trimmed();
}

// Built once on first use and shared by every row the column formats.
const runtime::Picture& columnPicture()
{
    static const runtime::Picture p("n-_14.2B");
    return p;
}

const runtime::Picture& totalPicture()
{
    static const runtime::Picture p("n-_15.2B");
    return p;
}

// Here the tooltip is always set.
void tip(QPushButton* b, const char* text, const char* tipText)
{
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(tipText));
}

/** "&Стереть": the standard question, then the card goes without being shown; a failed delete
 *  offers to try again. A client that documents or movements still name stays (clientInUse). */
Response deleteClient(ClientsSession& s, store::Table<store::PRIVAT>& t)
{
    if (clientInUse(s.store, t.rec().NAME_IDX)) {
        notifyError(s.store.messages(),
                    QStringLiteral("Клиент указан в документах или движениях денег. Удалить его нельзя."));
        return Response::Cancelled;
    }
    return deleteAsked(s.store, t);
}

/** The list's third order: a client is marked by setting its PRI:GROUP_LOG to GLO:boss, and
 *  unmarked by clearing it. */
void toggleMark(ClientsSession& s, ListWindow& w)
{
    // The row is remembered before loading, because refresh() rebuilds the model.
    const int row = w.currentRow();
    if (!w.currentToBuffer())
        return;
    auto& t = s.store.table<store::PRIVAT>();
    // With boss 7: a GROUP_LOG of 0 or 3 becomes 7, and 7 becomes 0. With boss 0 the field always
    // ends up 0.
    t.rec().GROUP_LOG = t.rec().GROUP_LOG == s.boss ? 0 : s.boss;
    store::RecordWriter writer(s.store, t);
    writer.write(false);
    w.refresh();
    // Clamped to the last row because on "Отмеченные" the unmarked client drops out of the list.
    w.setCurrentRow(std::min(row, w.model()->rowCount() - 1));
}


} // namespace

// Returns what pickNamedListEntry returns: the chosen group, or empty.
std::optional<store::LSTTYPES> pickClientGroup(ClientsSession& s, QWidget* parent)
{
    return pickNamedListEntry({s.store, s.Group_ID, &s.globals(), s.wheelScrolling}, kClientGroups, parent);
}

// Delete goes straight to deleteClient, without showing the card.
Response runClientForm(ClientsSession& s, QWidget* parent, Request request)
{
    auto& t = s.store.open<store::PRIVAT>();
    if (request == Request::Delete)
        return deleteClient(s, t);

    FormWindow f(s.store, t, request, parent);
    f.setWindowTitle(QStringLiteral("Данные или реквизиты"));
    f.setObjectName(QStringLiteral("ClientForm"));
    auto* caption = new QLabel(request == Request::Insert ? QStringLiteral("Добавление новых данных")
                                                          : QStringLiteral("Редактирование данных"),
                               &f);
    caption->setObjectName(QStringLiteral("caption"));
    f.addRow({}, caption);

    f.addField("PRI:NAME", QStringLiteral("ФИО(фирма):"), "s30", QStringLiteral("название фирмы или ФИО"));
    // The address is one entry of 60 characters over two fields of 30.
    auto* address = new QLineEdit(&f);
    address->setObjectName(QStringLiteral("address"));
    // Limits entry to kAddressLength characters, the two stored fields together.
    address->setMaxLength(static_cast<int>(kAddressLength));
    f.addRow(QStringLiteral("Адрес:"), address);
    f.addField("PRI:TELEPH", QStringLiteral("Телефон:"), "s12");
    f.addField("PRI:DOCUMENT", QStringLiteral("Свидетельство:"), "s30");
    f.addField("PRI:DOCUMENT1", QStringLiteral("Выдано:"), "s30");
    f.addField("PRI:DESCRIPT1", QStringLiteral("Паспорт(Банк):"), "s30");
    f.addField("PRI:DESCRIPT2", QStringLiteral("Выдан(РКЦ):"), "s30");
    f.addField("PRI:DESCRIPT3", QStringLiteral("ИНН:"), "s30");
    f.addField("PRI:DESCRIPT4", QStringLiteral("КСчет:"), "s30");
    f.addField("PRI:DESCRIPT5", QStringLiteral("РСчет:"), "s30");
    f.addField("PRI:DESCRIPT6", QStringLiteral("БИК:"), "s30");
    f.addField("PRI:GROUP", QStringLiteral("Группа:"), "s20");
    auto* pickGroup = new QPushButton(QStringLiteral("..."), &f);
    pickGroup->setObjectName(QStringLiteral("groupButton"));
    pickGroup->setToolTip(QStringLiteral("выбрать группу из списка"));
    pickGroup->setAutoDefault(false);
    f.addBeside("PRI:GROUP", pickGroup);
    tip(f.okButton(), "&OK", "нажми для сохранения изменений");
    tip(f.cancelButton(), "&Отменить", "нажми для отмены изменений");
    f.setKeyDescription("PRI:KEY_NAME_IDX", QStringLiteral("PRI:Key_name_idx"));

    // The address edit is filled from the record on every load, and written back in Windows-1251
    // on every store, through the two-field helpers.
    f.setLoadHook([address](const void* rec) {
        address->setText(qs(clientAddress(*static_cast<const store::PRIVAT*>(rec))));
    });
    f.setStoreHook([address](void* rec) {
        setClientAddress(*static_cast<store::PRIVAT*>(rec), cp::fromUtf8(address->text().toStdString()));
    });
    // Ctrl+' copies the focused entry from the last card saved, the address as a whole.
    f.setDittoHook([&s, &t, address](QWidget* focused) {
        if (!s.lastCard || !focused)
            return;
        if (focused == address) {
            setClientAddress(t.rec(), clientAddress(*s.lastCard));
            return;
        }
        // A picture field copies the raw bytes at its offset and width from lastCard into the
        // buffer; any other focused widget is ignored.
        if (auto* edit = qobject_cast<PictureEdit*>(focused)) {
            const auto& fd = edit->field();
            std::memcpy(static_cast<char*>(t.buffer()) + fd.offset,
                        reinterpret_cast<const char*>(&*s.lastCard) + fd.offset, fd.width);
        }
    });
    // storeReadable first moves what was typed into the buffer, so the pick list's own table work
    // loses none of it. Then only PRI:GROUP is set and reloaded, and the focus returns to it
    // whether or not a group was chosen.
    QObject::connect(pickGroup, &QPushButton::clicked, &f, [&s, &f, &t] {
        // The pick list reads another table; the card's record stays in its own buffer.
        f.storeReadable();
        if (const auto group = pickClientGroup(s, &f)) {
            t.rec().GROUP.assign(group->NAME.view());
            f.field("PRI:GROUP")->load(t.buffer());
        }
        f.field("PRI:GROUP")->setFocus();
    });

    // The form holds only the Numbering's address, so it stays alive until run() returns.
    store::Numbering numbering(s.store, t, store::PRIVAT::layout().keyIndex("KEY_NAME_IDX"));
    numbering.setAttemptsBeforeQuestion(3);
    f.setNumbering(&numbering);
    const Response r = f.run();
    // lastCard changes only on a completed save, so a cancelled card does not become the ditto
    // source.
    if (r == Response::Completed)
        s.lastCard = t.rec();
    return r;
}

Response openClientList(ClientsSession& s, QWidget* parent, Request request, std::optional<store::PRIVAT>* chosen)
{
    auto& t = s.store.open<store::PRIVAT>();
    ListWindow w(s.store, t, parent);
    w.setWindowTitle(QStringLiteral("Список поставщиков и покупателей"));
    w.setObjectName(QStringLiteral("ClientList"));
    w.setGlobals(&s.globals());
    w.setWheelScrolling(s.wheelScrolling);
    w.setLocatorPrompt(QStringLiteral("ФИО(фирма):"));
    w.addTab({QStringLiteral("Все"), {}, "PRI:KEY_NAME", {}, {}, "PRI:NAME"});
    // Both sides are clipped and upper-cased, so the group matches regardless of letter case or
    // trailing spaces.
    w.addTab({QStringLiteral("Группа"), {}, "PRI:KEY_NAME", {},
              "CLIP(UPPER(GLO:group)) = CLIP(UPPER(PRI:group))", "PRI:NAME"});
    w.addTab({QStringLiteral("Отмеченные"), {}, "PRI:KEY_NAME", {},
              "PRI:GROUP_LOG = GLO:boss", "PRI:NAME"});
    w.setColumns({{QStringLiteral("No"), "PRI:NAME_IDX", "n_5", {}, false},
                  {QStringLiteral("Клиенты"), "PRI:NAME", "s30", {}, false},
                  // Computed from both sums, but bound to a number field so it is right-aligned.
                  {QStringLiteral("Долг+/Кредит-"), "PRI:SUMMA_I", "n-_14.2B",
                   [](const void* r) { return balanceText(balanceOf(*static_cast<const store::PRIVAT*>(r)), columnPicture()); },
                   false},
                  {QStringLiteral("Группа"), "PRI:GROUP", "s20", {}, false}});
    // A marked client (third tab) shows in bold.
    w.setRowStyle([&s](const void* r) {
        RowStyle style;
        // Testing boss != 0 keeps every client with a zero GROUP_LOG from matching when no mark
        // value is set.
        if (static_cast<const store::PRIVAT*>(r)->GROUP_LOG == s.boss && s.boss != 0)
            style.foreground = QColor(Qt::darkBlue);
        return style;
    });

    tip(w.insertButton(), "&Добавить", "добавить новую запись");
    tip(w.changeButton(), "&Изменить", "изменить данные");
    tip(w.deleteButton(), "&Стереть", "стереть запись");
    tip(w.selectButton(), "*&Выбрать", "нажми для выбора");
    tip(w.closeButton(), "Закрыть", "вернуться");
    auto* mark = new QPushButton(&w);
    mark->setObjectName(QStringLiteral("mark"));
    tip(mark, "&Отметить", "отметить клиента или снять отметку");
    w.addButton(mark);
    auto* print = new QPushButton(&w);
    print->setObjectName(QStringLiteral("print"));
    tip(print, "&Печать", "напечатать список должников");
    print->setEnabled(hasReportViewer());
    w.addButton(print);

    auto* totalPrompt = new QLabel(QStringLiteral("Итого:"), &w);
    auto* total = new QLabel(&w);
    total->setObjectName(QStringLiteral("total"));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setMinimumWidth(total->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 16);
    w.footer()->addStretch();
    w.footer()->addWidget(totalPrompt);
    w.footer()->addWidget(total);
    // The storekeeper sees no sums: the total is never written (see setTotals) and printing is
    // unreachable.
    if (s.storekeeper) {
        totalPrompt->hide();
        total->hide();
        print->hide();
    }
    // Maps the tab index to the view clientsTotal sums over; any other index counts as All.
    const auto view = [&w] {
        switch (w.currentTab()) {
        case 1:
            return ClientView::Group;
        case 2:
            return ClientView::Marked;
        default:
            return ClientView::All;
        }
    };
    // The total is asked from the store for the whole view, using the session's Group and boss.
    w.setTotals([&s, total, view](ListWindow&) {
        if (!s.storekeeper)
            total->setText(balanceText(clientsTotal(s.store, view(), s.Group.view(), s.boss), totalPicture()));
    });
    // On "Все" the highlighted client's group becomes GLO:Group, which the "Группа" tab shows.
    QObject::connect(w.view()->selectionModel(), &QItemSelectionModel::currentRowChanged, &w,
                     [&s, &w](const QModelIndex& current) {
                         // The row is checked against the model's size before its record is read,
                         // because the signal can arrive while the model changes.
                         if (w.currentTab() == 0 && current.isValid() && current.row() < w.model()->rowCount())
                             s.Group = static_cast<const store::PRIVAT*>(w.model()->record(current.row()))->GROUP.view();
                     });
    QObject::connect(mark, &QPushButton::clicked, &w, [&s, &w] { toggleMark(s, w); });
    QObject::connect(print, &QPushButton::clicked, &w, [&s, &w] {
        // From "Все" every group is reported.
        if (w.currentTab() == 0)
            s.Group = "";
        printDebtors(s, &w);
    });

    w.setForm([&s, &w](Request r) { return runClientForm(s, &w, r); });
    w.setRequest(request);
    w.exec();
    if (chosen)
        *chosen = w.chosen<store::PRIVAT>();
    return w.response();
}

// Returns empty when the list closes without a pick.
std::optional<store::PRIVAT> pickClient(ClientsSession& s, QWidget* parent)
{
    std::optional<store::PRIVAT> chosen;
    openClientList(s, parent, Request::Select, &chosen);
    return chosen;
}

bool computeDebtsWithWindow(ClientsSession& s, QWidget* parent, std::string_view clientName)
{
    (void)parent;
    WaitWindow wait;
    wait.begin("", "идет расчет долгов клиентов", "", 120);
    // computeDebts returns a count, negative on failure, so zero clients computed still counts as
    // success.
    const int n = computeDebts(s.store, clientName);
    wait.end();
    return n >= 0;
}

bool printDebtors(ClientsSession& s, QWidget* parent)
{
    if (!hasReportViewer()) {
        notifyError(s.store.messages(), QStringLiteral("Просмотр отчетов недоступен: отчет не может быть показан."));
        return false;
    }
    DebtorsRequest request;
    // An empty Group reports every group, which the print button arranges on "Все".
    request.group = s.Group.str();
    const auto [date, time] = s.clock();
    request.date = date;
    request.time = time;
    request.format = s.reportFormat;
    runtime::Report report;
    {
        DebtorsReport pass(s.store, request, report);
        ProgressWindow progress(pass, kReportClientsPerTick, parent);
        progress.setTexts(QStringLiteral("Формирование отчета"), QStringLiteral("Формирование отчета"));
        progress.exec();
        if (progress.cancelled())
            return false;
    }
    return showReport(parent, report, QStringLiteral("Список должников и кредиторов"));
}

} // namespace zolvar::money::ui
