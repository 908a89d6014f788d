/*
 * Builds the main window from a table of commands: each gets a menu action declared in m_commands,
 * built or not, an optional toolbar button that mirrors the action's enabled state, and a handler
 * here when built; the subsystem parts given to the constructor attach to the same commands. The
 * central area shows the WorkingContext, showContext refreshes every control from m_ctx, and the
 * entry handlers write back through MainFrame before refreshing. applyAccess and applyAccount hide
 * or disable commands by access level, server mode and current account, and closeEvent saves
 * context and settings once unless a backup or a stop ended the window.
 */
#include "app/ui/main_window.h"

#include "app/app_settings.h"
#include "app/firm_editor.h"
#include "app/product.h"
#include "app/startup.h"
#include "app/ui/firm_form.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "widgets/calendar_window.h"
#include "widgets/chosen_printer.h"
#include "widgets/field_check.h"
#include "widgets/keypad_decimal.h"
#include "widgets/message_box.h"
#include "widgets/text_viewer.h"
#include "widgets/window_position.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zolvar::app::ui {

namespace cp = platform::cp1251;

namespace {

// One command of the menu: where it sits, its text and status-bar tip, its toolbar button,
// whether the main window itself carries it out (the others wait for the subsystem that owns
// them to implement them), and whether a storekeeper loses it.
struct CommandDef {
    // key is both the action's object name and its key in m_commands; built is passed to declare.
    const char* key;
    const char* menu;
    const char* submenu; // nullptr: directly in the menu
    const char* text;
    const char* tip;
    const char* toolbarTip; // nullptr: no toolbar button
    QStyle::StandardPixmap icon;
    bool built;
    bool storekeeperLoses;
};

// The menus appear in the order of their first mention here (Операции, Отчетность, Информация,
// Справочники, Данные), and commands follow this order within each menu.
const CommandDef kCommands[] = {
    {"import", "Операции", "Товар", "Импорт", "Импорт списка товара в карточки на товар", nullptr,
     QStyle::SP_DialogOpenButton, false, false},
    {"sales", "Операции", nullptr, "&Продажа", "Оформление продаж товара ", "Оформление продажи товара  ",
     QStyle::SP_ArrowUp, false, false},
    {"pricetags", "Операции", nullptr, "Ценники", "Ценнки на товар", nullptr, QStyle::SP_FileIcon, true, false},
    {"stock", "Операции", nullptr, "&На складе", "Ассортимент товара на складе", "Ассортимент товара на складе",
     QStyle::SP_DirHomeIcon, false, true},
    {"receipts", "Операции", nullptr, "П&оступление", "Оформление поступления товара", "Оформление поступления товара",
     QStyle::SP_ArrowDown, false, false},
    {"money", "Операции", nullptr, "&Деньги", "Учет движения наличных и безналичных денег",
     "Учет движения  наличных и безналичных денег", QStyle::SP_DriveNetIcon, false, true},
    {"analysis", "Отчетность", nullptr, "Анализ", "Анализ информации", "Анализ информации",
     QStyle::SP_FileDialogContentsView, true, true},
    {"cashreport", "Отчетность", nullptr, "&Кассовый отчет", "Ежедневный кассовый отчет", nullptr,
     QStyle::SP_FileDialogDetailedView, false, true},
    {"debts", "Отчетность", nullptr, "До&лги клиентов", "Смотрим долги покупателей и поставщиков",
     "Посчитать долги\nклиентов", QStyle::SP_FileDialogInfoView, false, false},
    {"balances", "Отчетность", nullptr, "Остатки на счетах", "Посчитать остатки на всех счетах", nullptr,
     QStyle::SP_FileDialogListView, false, true},
    {"news", "Информация", nullptr, "Новости", "Последние изменения в программе", nullptr,
     QStyle::SP_MessageBoxInformation, true, false},
    {"help", "Информация", "Справка", "Содержание", "Получить справку о работе с программой", nullptr,
     QStyle::SP_DialogHelpButton, false, false},
    {"about", "Информация", nullptr, "О про&грамме", "Информация о программе", nullptr,
     QStyle::SP_MessageBoxQuestion, true, false},
    {"firm", "Справочники", nullptr, "&Фирма", "Реквизиты  фирмы", "Реквизиты фирмы", QStyle::SP_ComputerIcon, true,
     true},
    {"clients", "Справочники", nullptr, "Клиенты", "Список карточек на поставщиков и покупателей",
     "Список поставщиков и покупателей", QStyle::SP_DirLinkIcon, false, true},
    {"goods", "Справочники", nullptr, "Новый  товар", "Список карточек на товар", "Список карточек на товар",
     QStyle::SP_FileDialogNewFolder, false, true},
    {"printer", "Справочники", nullptr, "Принтер", "Выбрать принтер для печати", nullptr,
     QStyle::SP_DesktopIcon, true, false},
    {"backup", "Данные", nullptr, "Сохранить", "Сохранить данные на дискете", "Сохранить данные на дискете",
     QStyle::SP_DialogSaveButton, true, true},
    {"newyear", "Данные", nullptr, "Новый год", "Новый финансовый период", nullptr, QStyle::SP_BrowserReload, true,
     false},
    {"exit", "Данные", nullptr, "&Выход", "Завершение работы с программой", "Завершить работу с программой",
     QStyle::SP_DialogCloseButton, true, false},
};

// The toolbar's order, which is not the menu's.
const char* const kToolbarOrder[] = {"money",  "exit",  "analysis", "backup",   "firm",  "clients",
                                     "debts",  "stock", "goods",    "receipts", "sales", "help"};

// One picture serves both showing the date and parsing what is typed, so the two agree.
const char* const kDatePicture = "@d6.";

} // namespace

MainWindow::MainWindow(MainFrame& frame, store::MessageSink& messages, std::vector<std::filesystem::path> programDirs,
                       const std::vector<MainWindowPart>& parts, QWidget* parent)
    : QMainWindow(parent), m_frame(frame), m_ctx(frame.context()), m_messages(messages),
      m_programDirs(std::move(programDirs))
{
    setObjectName("MainMenu");
    setWindowTitle(QString::fromStdString(kProductTitle));
    // Toolbar building looks up the actions made by buildCommands, so the order of these three
    // calls matters; buildContext declares the context commands before the parts attach.
    buildCommands();
    buildToolbar();
    buildContext();
    // A subsystem's command runs like the window's own, and may change the context shown.
    m_commands.setRunner([this](const std::function<void()>& command) {
        guarded(command);
        showContext();
    });
    // Each part receives the command registry, the window, the store, the context and the program
    // directories, and may implement commands declared above.
    for (const MainWindowPart& part : parts)
        part(m_commands, *this, m_frame.store(), m_ctx, m_programDirs);
    // Calling statusBar() creates the status bar, where the actions' status tips are shown.
    statusBar();
    // Runs after the parts have attached, so applyAccount's implemented() check sees what they
    // provide.
    applyAccess();
    showContext();
    // Wide enough for the whole menu bar and toolbar; the 640x480 preference fits a small screen.
    if (m_ctx.flags.smallScreen)
        resize(632, 440);
    else
        resize(std::max(sizeHint().width(), menuBar()->sizeHint().width() + 24), 420);
    widgets::restoreWindowPosition(*this, frame.store().profile(), "MainMenu", true);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildCommands()
{
    // Submenus are keyed "menu/submenu", so a submenu of the same name under two menus stays two
    // submenus.
    std::map<QString, QMenu*> menus;
    std::map<QString, QMenu*> submenus;
    for (const CommandDef& c : kCommands) {
        const QString menuName = QString::fromUtf8(c.menu);
        QMenu*& menu = menus[menuName];
        if (!menu)
            menu = menuBar()->addMenu(menuName);
        QMenu* target = menu;
        if (c.submenu) {
            QMenu*& sub = submenus[menuName + "/" + QString::fromUtf8(c.submenu)];
            if (!sub)
                sub = menu->addMenu(QString::fromUtf8(c.submenu));
            target = sub;
        }
        // "exit" is set apart from the rest of its menu by a separator.
        if (std::string_view(c.key) == "exit")
            target->addSeparator();
        auto* a = target->addAction(QString::fromUtf8(c.text));
        a->setObjectName(c.key);
        a->setStatusTip(QString::fromUtf8(c.tip));
        a->setToolTip(QString::fromUtf8(c.tip));
        m_commands.declare(c.key, a, c.built);
    }
    const auto action = [this](const char* key) { return m_commands.action(key); };
    // Only the firm and backup commands run under guarded, since they work on the store and can
    // meet a stopping message; the others only start programs or show dialogs.
    connect(action("pricetags"), &QAction::triggered, this, [this] { startProgram("zolvcost.exe "); });
    connect(action("analysis"), &QAction::triggered, this, [this] { startProgram("zolvanlz.exe "); });
    connect(action("news"), &QAction::triggered, this, &MainWindow::news);
    connect(action("about"), &QAction::triggered, this, &MainWindow::about);
    connect(action("firm"), &QAction::triggered, this, [this] { guarded([this] { openFirm(); }); });
    connect(action("printer"), &QAction::triggered, this, &MainWindow::choosePrinter);
    connect(action("backup"), &QAction::triggered, this, [this] { guarded([this] { backup(); }); });
    connect(action("newyear"), &QAction::triggered, this, &MainWindow::newYear);
    connect(action("exit"), &QAction::triggered, this, &MainWindow::close);

    // F10 reaches the menu bar from the keyboard, as in the programs accounting people know.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // The first menu of the bar is opened as the active one; with no menus nothing happens.
    connect(f10, &QShortcut::activated, this, [this] {
        const auto actions = menuBar()->actions();
        if (!actions.isEmpty()) {
            menuBar()->setFocus(Qt::ShortcutFocusReason);
            menuBar()->setActiveAction(actions.first());
        }
    });
}

void MainWindow::buildToolbar()
{
    auto* bar = addToolBar(QStringLiteral("Команды"));
    bar->setObjectName("toolbar");
    bar->setMovable(false);
    // Each toolbar key must be in kCommands, as its definition is dereferenced without a check;
    // for "help", which has no toolbar tip, the button's tip falls back to "Справка".
    for (const char* key : kToolbarOrder) {
        const CommandDef* def = nullptr;
        for (const CommandDef& c : kCommands)
            if (std::string_view(c.key) == key)
                def = &c;
        QAction* command = m_commands.action(key);
        const QString tip = QString::fromUtf8(def->toolbarTip ? def->toolbarTip : "Справка");
        auto* button = bar->addAction(style()->standardIcon(def->icon), tip);
        button->setObjectName(QStringLiteral("tool_") + key);
        button->setToolTip(tip);
        button->setStatusTip(tip);
        // The button does what its menu command does, and is usable when the command is.
        button->setEnabled(command->isEnabled());
        // The button follows every later enabled change of its action, and pressing it triggers
        // the action, so the menu's handler is the only one.
        connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
        connect(button, &QAction::triggered, command, &QAction::trigger);
        m_toolbar[key] = button;
    }
}

void MainWindow::buildContext()
{
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    // Every such button is recorded in m_controls under its key, and its status tip is the first
    // line of its tooltip.
    const auto button = [this, central](const char* key, const QString& tip, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(central);
        b->setObjectName(key);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setStatusTip(tip.section('\n', 0, 0));
        m_controls[key] = b;
        return b;
    };

    // Account, balances.
    auto* accountPrompt = new QLabel(QStringLiteral("Счет:"), central);
    m_accountName = new QLabel(central);
    m_accountName->setObjectName("accountName");
    m_accountName->setFrameShape(QFrame::StyledPanel);
    m_accountName->setMinimumWidth(fontMetrics().averageCharWidth() * 22);
    auto* account = button("account", QStringLiteral("Выбор счета из списка счетов"), QStyle::SP_FileDialogListView);
    auto* balances = button("balances", QStringLiteral("Список остатков по выбранному счету"),
                            QStyle::SP_FileDialogDetailedView);
    // The money subsystem implements both as commands "account" and "accountbalances"; each
    // button is usable when its command is.
    for (auto [b, id] : {std::pair{account, "account"}, std::pair{balances, "accountbalances"}}) {
        auto* command = new QAction(this);
        m_commands.declare(QString::fromLatin1(id), command, false);
        b->setEnabled(false);
        connect(command, &QAction::changed, b, [b, command] { b->setEnabled(command->isEnabled()); });
        connect(b, &QToolButton::clicked, command, &QAction::trigger);
    }
    grid->addWidget(accountPrompt, 0, 0);
    grid->addWidget(m_accountName, 0, 1, 1, 2);
    grid->addWidget(account, 0, 3);
    grid->addWidget(balances, 0, 4);
    m_controls["accountPrompt"] = accountPrompt;
    m_controls["accountName"] = m_accountName;

    // Working date with the calendar.
    auto* datePrompt = new QLabel(QStringLiteral("Дата:"), central);
    m_date = new QLineEdit(central);
    m_date->setObjectName("date");
    m_date->setProperty(widgets::kPictureProperty, QString::fromLatin1(kDatePicture));
    m_date->setMaximumWidth(fontMetrics().averageCharWidth() * 14);
    datePrompt->setBuddy(m_date);
    m_controls["date"] = m_date;
    auto* calendar = button("calendar", QStringLiteral("Ввод текущей рабочей даты"), QStyle::SP_FileDialogInfoView);
    connect(m_date, &QLineEdit::editingFinished, this, &MainWindow::dateEntered);
    connect(calendar, &QToolButton::clicked, this, &MainWindow::pickDate);
    grid->addWidget(datePrompt, 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(calendar, 1, 2);

    // Goods-group filter: the pick list comes with the reference lists.
    auto* groupPrompt = new QLabel(QStringLiteral("Группа товара:"), central);
    m_groupName = new QLabel(central);
    m_groupName->setObjectName("groupName");
    m_groupName->setFrameShape(QFrame::StyledPanel);
    auto* group = button("group", QStringLiteral("фильтр по группе товара"), QStyle::SP_FileDialogContentsView);
    // The goods subsystem implements the pick as command "group"; the button is usable when
    // the command is.
    auto* pickGroup = new QAction(this);
    m_commands.declare("group", pickGroup, false);
    group->setEnabled(false);
    connect(pickGroup, &QAction::changed, group, [group, pickGroup] { group->setEnabled(pickGroup->isEnabled()); });
    connect(group, &QToolButton::clicked, pickGroup, &QAction::trigger);
    grid->addWidget(groupPrompt, 2, 0);
    grid->addWidget(m_groupName, 2, 1, 1, 2);
    grid->addWidget(group, 2, 3);
    m_controls["groupPrompt"] = groupPrompt;
    m_controls["groupName"] = m_groupName;

    // Printing geometry, VAT, backup device.
    auto* print = new QGroupBox(central);
    auto* pgrid = new QGridLayout(print);
    const char* keys[4] = {"xpos", "ypos", "width", "height"};
    const char* prompts[4] = {"Слева:", "Сверху:", "Ширина:", "Длина:"};
    // The four boxes form a 2x2 grid: i = 0 sits in row 0, columns 0 and 1; i = 3 in row 1,
    // columns 2 and 3. Each accepts 0 to 999.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(prompts[i]), print);
        m_geometry[i] = new QSpinBox(print);
        m_geometry[i]->setObjectName(keys[i]);
        m_geometry[i]->setRange(0, 999);
        m_geometry[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
        label->setBuddy(m_geometry[i]);
        pgrid->addWidget(label, i / 2, (i % 2) * 2);
        pgrid->addWidget(m_geometry[i], i / 2, (i % 2) * 2 + 1);
        connect(m_geometry[i], &QSpinBox::editingFinished, this, &MainWindow::geometryEntered);
        m_controls[keys[i]] = m_geometry[i];
    }
    auto* ndsPrompt = new QLabel(QStringLiteral("НДС(%):"), print);
    m_nds = new QDoubleSpinBox(print);
    m_nds->setObjectName("nds");
    // The C locale keeps "." as the decimal separator whatever the system's locale.
    m_nds->setLocale(QLocale::c());
    m_nds->setDecimals(2);
    m_nds->setRange(-99.99, 999.99); // the picture n_6.2
    m_nds->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_nds->setToolTip(QStringLiteral("НДС 'по умолчанию'"));
    m_nds->setProperty(widgets::kPictureProperty, QStringLiteral("n_6.2"));
    ndsPrompt->setBuddy(m_nds);
    // The VAT value goes straight into the context on each finished edit, with only the box's
    // range as a check.
    connect(m_nds, &QDoubleSpinBox::editingFinished, this, [this] { m_ctx.nds = m_nds->value(); });
    m_controls["nds"] = m_nds;
    auto* devicePrompt = new QLabel(QStringLiteral("Уст-во:"), print);
    m_device = new QLineEdit(print);
    m_device->setObjectName("device");
    // Four characters allow a device such as "F:\" to be typed.
    m_device->setMaxLength(4);
    m_device->setMaximumWidth(fontMetrics().averageCharWidth() * 8);
    m_device->setToolTip(QStringLiteral("Укажите устройство\nдля резерного копирования\nданных в формате F:\\ (A:\\)"));
    devicePrompt->setBuddy(m_device);
    connect(m_device, &QLineEdit::editingFinished, this, &MainWindow::deviceEntered);
    m_controls["device"] = m_device;
    auto* normal = new QToolButton(print);
    normal->setObjectName("normal");
    normal->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    normal->setToolTip(QStringLiteral("установить нормальные\nзначения, если забыли :)"));
    connect(normal, &QToolButton::clicked, this, &MainWindow::setNormal);
    m_controls["normal"] = normal;
    pgrid->addWidget(ndsPrompt, 2, 0);
    pgrid->addWidget(m_nds, 2, 1);
    pgrid->addWidget(devicePrompt, 2, 2);
    pgrid->addWidget(m_device, 2, 3);
    // The reset button spans all three rows of the group in column 4.
    pgrid->addWidget(normal, 0, 4, 3, 1);
    grid->addWidget(print, 3, 0, 1, 5);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(5, 1);
    setCentralWidget(central);
}

void MainWindow::applyAccess()
{
    // A storekeeper loses every command marked storekeeperLoses and its toolbar button, the
    // account and group controls, and the means to change the working date.
    const bool storekeeper = m_ctx.access == AccessLevel::Storekeeper;
    if (storekeeper) {
        for (const CommandDef& c : kCommands) {
            if (!c.storekeeperLoses)
                continue;
            m_commands.action(c.key)->setEnabled(false);
            // Commands without a toolbar button, such as "cashreport", give null here and are only
            // disabled.
            if (auto* b = toolbarButton(c.key))
                b->setVisible(false);
        }
        for (const char* key : {"account", "accountPrompt", "accountName", "balances", "group", "groupPrompt", "groupName"})
            m_controls[key]->setVisible(false);
        m_date->setEnabled(false);
        m_controls["calendar"]->setEnabled(false);
    }
    // The archiver packs the year's folder of table files; on a server there is no such folder
    // and it would pack nothing while the program closed as if the data were saved. The
    // server's own backup (pg_dump, a standby) is the way there.
    if (m_frame.store().serverMode())
        m_commands.action("backup")->setEnabled(false);
    applyAccount();
}

void MainWindow::applyAccount()
{
    // Without a current account the money windows have nothing to work on; once one is
    // chosen they are there again (for whoever may have them, when they are built).
    const bool usable = m_ctx.kasNumber != 0 && m_ctx.access != AccessLevel::Storekeeper;
    // "money" is in kToolbarOrder, so its button exists; "cashreport" has no toolbar button.
    m_toolbar["money"]->setVisible(usable);
    for (const char* key : {"money", "cashreport"})
        m_commands.action(key)->setEnabled(usable && m_commands.implemented(key));
}

QAction* MainWindow::command(const QString& key) const
{
    // "group", "account" and "accountbalances" are the context controls' commands, not menu
    // items.
    if (key == QLatin1String("group") || key == QLatin1String("account") || key == QLatin1String("accountbalances"))
        return nullptr;
    return m_commands.action(key);
}

QAction* MainWindow::toolbarButton(const QString& key) const
{
    const auto it = m_toolbar.find(key);
    return it == m_toolbar.end() ? nullptr : it->second;
}

QWidget* MainWindow::control(const QString& key) const
{
    const auto it = m_controls.find(key);
    return it == m_controls.end() ? nullptr : it->second;
}

void MainWindow::showContext()
{
    // The account may have changed, so the money commands are re-enabled or hidden before the
    // values are shown.
    applyAccount();
    m_accountName->setText(QString::fromStdString(cp::toUtf8(m_ctx.kasName)));
    m_groupName->setText(QString::fromStdString(cp::toUtf8(m_ctx.groups)));
    m_date->setText(QString::fromStdString(runtime::formatPicture(m_ctx.date, kDatePicture)).trimmed());
    const int values[4] = {m_ctx.xpos, m_ctx.ypos, m_ctx.width, m_ctx.height};
    for (int i = 0; i < 4; ++i)
        m_geometry[i]->setValue(values[i]);
    m_nds->setValue(m_ctx.nds);
    m_device->setText(QString::fromStdString(cp::toUtf8(m_ctx.device)));
}

void MainWindow::dateEntered()
{
    const runtime::Picture picture(kDatePicture);
    const auto typed = picture.parse(cp::fromUtf8(m_date->text().toStdString()));
    if (!typed) {
        // "31.02.2026" or "abc": refused where it is typed, not silently made today.
        if (m_refusingDate)
            return;
        m_refusingDate = true;
        widgets::refuse(m_messages, m_date, QStringLiteral("Дата"), widgets::pictureTakes(picture));
        m_refusingDate = false;
        return;
    }
    const std::int32_t wanted = typed ? static_cast<std::int32_t>(*typed) : 0;
    // The frame decides the working date; when it settles on a different date than typed, the
    // entry shows the frame's date and keeps focus with the text selected.
    const std::int32_t now = m_frame.acceptWorkingDate(wanted);
    showContext();
    if (now != wanted) {
        m_date->setFocus();
        m_date->selectAll();
    }
}

void MainWindow::pickDate()
{
    // Nothing happens when the calendar gives no date.
    if (const auto picked = widgets::pickDate(this, m_ctx.date)) {
        m_frame.acceptWorkingDate(*picked);
        showContext();
    }
}

void MainWindow::geometryEntered()
{
    // All four values are read together, and correctGeometry may change them; showContext then
    // shows the corrected values.
    m_ctx.xpos = m_geometry[0]->value();
    m_ctx.ypos = m_geometry[1]->value();
    m_ctx.width = m_geometry[2]->value();
    m_ctx.height = m_geometry[3]->value();
    correctGeometry(m_ctx);
    showContext();
}

void MainWindow::deviceEntered()
{
    const std::string typed = cp::fromUtf8(m_device->text().toStdString());
    // Unchanged text returns at once, so merely leaving the entry never repeats the error.
    if (typed == m_ctx.device)
        return;
    if (!m_frame.acceptDevice(typed)) {
        store::Message m;
        m.text = "|Устройство \"" + cp::toUtf8(typed) + "\" указано неверно.|Укажите букву диска в формате F:\\ (A:\\).";
        m.caption = "Ошибка";
        m.buttons = {store::Button::Ok};
        m.icon = store::Icon::Exclamation;
        m_messages.show(m);
    }
    // After a refusal this puts the context's device back into the entry, dropping what was typed.
    showContext();
}

template <class F>
void MainWindow::guarded(F&& command)
{
    // Only StopProgram is caught; any other exception passes to the caller.
    try {
        command();
    } catch (const store::StopProgram&) {
        stopProgram();
    }
}

void MainWindow::stopProgram()
{
    // m_stopped is set before close so closeEvent writes nothing; the event loop then ends with
    // exit code ExitStopped (3).
    m_stopped = true;
    close();
    QCoreApplication::exit(ExitStopped);
}

void MainWindow::error(const std::string& text)
{
    store::Message m;
    m.text = text;
    m.caption = "Ошибка";
    m.buttons = {store::Button::Ok};
    m.icon = store::Icon::Exclamation;
    m_messages.show(m);
}

void MainWindow::setNormal()
{
    // The normal values are written to the settings file at once, not only when the window closes.
    setNormalValues(m_ctx);
    writeContextSettings(m_frame.store().profile(), m_ctx);
    showContext();
}

void MainWindow::startProgram(const std::string& commandLine)
{
    auto& store = m_frame.store();
    const auto r = platform::startDetached(commandLine, store.paths(), store.workDir(), m_programDirs);
    if (!r.started)
        error("|Не удалось запустить программу|" + r.error);
}

void MainWindow::openFirm()
{
    // Whether the firm record was read is passed to the editor; m_lastSavedFirm is handed to every
    // editor made here.
    const bool found = m_frame.readFirm();
    FirmEditor editor(m_frame.store(), m_ctx, found, m_lastSavedFirm);
    FirmForm form(editor, m_frame.store(), this);
    form.exec();
}

void MainWindow::choosePrinter()
{
    // The dialog may change the working directory, which names every relative data file.
    const QString workDir = QDir::currentPath();
    widgets::applyChosenPrinter(m_printer);
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Выбери принтер"));
    // The chosen printer's name is kept only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        widgets::setChosenPrinter(m_printer.printerName());
    QDir::setCurrent(workDir);
}

void MainWindow::backup()
{
    store::Message q;
    q.text = m_frame.backupQuestion();
    q.caption = "Предупреждение";
    q.buttons = {store::Button::Yes, store::Button::No};
    // No is the default button, so a plain Enter does not start the backup.
    q.defaultButton = store::Button::No;
    q.icon = store::Icon::Exclamation;
    if (m_messages.show(q) != store::Button::Yes)
        return;
    // The tables are closed before the archiver starts, so it reads files nothing is writing.
    m_frame.closeTablesOnly();
    auto& store = m_frame.store();
    const auto r = platform::startDetached(m_frame.backupCommandLine(), store.paths(), store.workDir(), m_programDirs);
    if (!r.started) {
        // Nothing was archived: the work goes on, with the tables opened again.
        error("|Не удалось запустить архиватор|" + r.error);
        for (std::string_view label : MainFrame::keptTables())
            store.open(*store.table(label));
        return;
    }
    // m_backupEnded keeps closeEvent from writing anything while the archiver works on the closed
    // tables.
    m_backupEnded = true;
    close();
}

void MainWindow::newYear()
{
    auto& store = m_frame.store();
    const auto r = platform::startDetached("newyear.exe ", store.paths(), store.workDir(), m_programDirs);
    if (!r.started) {
        error("|Не удалось запустить программу|" + r.error);
        return;
    }
    // Unlike a backup, this close takes the normal path, so the context and settings are saved
    // before the window goes.
    close();
}

void MainWindow::about()
{
    store::Message m;
    m.text = kProductTitle + " v" + kVersion + "|Учет на складе|" + "в магазине, на рынке и т.д.|" +
             "Последние изменения в программе от " + buildDate();
    m.caption = "О программе";
    m.buttons = {store::Button::Ok};
    m_messages.show(m);
}

void MainWindow::news()
{
    // The news file of the working directory, whatever the letter case of its name; without
    // one the viewer opens empty, so the command still answers.
    const auto file = platform::findNoCase(m_frame.store().workDir(), "read1st.txt");
    widgets::viewTextFile(this, m_frame.store().profile(), file.value_or(std::filesystem::path()),
                          QStringLiteral("Новости"));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // m_closed makes the saving run once, even when close() is called again.
    if (!m_closed) {
        m_closed = true;
        if (m_backupEnded || m_stopped) {
            // The archiver is running over the closed tables, or a stopping message forbids
            // any further write: nothing else is written.
        } else {
            // An entry still being typed in counts as entered.
            m_ctx.nds = m_nds->value();
            // Also corrects the geometry before it is saved.
            geometryEntered();
            if (!m_frame.close())
                error("|Не удалось сохранить настройки в файле|" + m_frame.store().profile().filePath().string());
            widgets::saveWindowPosition(*this, m_frame.store().profile(), "MainMenu");
        }
    }
    // The event is always accepted: closing the main window cannot be refused, even when the
    // settings could not be saved.
    event->accept();
}

} // namespace zolvar::app::ui
