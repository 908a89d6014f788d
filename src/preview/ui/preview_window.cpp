/*
 * Builds the report preview dialog: a menu bar, two tool bars, a scroll area holding the
 * PagesView, and a status bar showing how many pages are marked. Every navigation, layout, zoom or
 * mark change first updates the window's state or the marks in ReportPages and then calls
 * refresh(). refresh() brings the actions, page field, mark box, zoom controls and view into line
 * with that state. While it runs, m_refreshing tells the controls' change handlers to ignore the
 * signals their own updates emit. The print, Word and PDF commands open a small window first, then
 * pass its page selection to printPages, saveToWord or savePdf.
 */
#include "preview/ui/preview_window.h"

#include "preview/page_painter.h"
#include "preview/pdf_export.h"
#include "preview/ui/pages_view.h"
#include "preview/ui/small_windows.h"
#include "preview/ui/word_basic_factory.h"
#include "preview/word_export.h"
#include "widgets/chosen_printer.h"
#include "widgets/message_box.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace zolvar::preview::ui {

namespace {

// Indexed in step with kZooms and with the key array in buildMenu, so it needs one text for each
// kZooms element, in the same order.
const char* const kZoomMenuTexts[] = {"Без масштабирования", "На ширину страницы", "&50 процентов",
                                      "&75 процентов",       "&100 процентов",     "&150 процентов",
                                      "&200 процентов",      "&300 процентов"};

/** A message box with a name the tests can find. */
void inform(QWidget* parent, const QString& name, const QString& title, const QString& text)
{
    // Runs modally on the stack and returns only once the user closes it.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setObjectName(name);
    box.exec();
}

/** The progress of a save to the word processor. */
class WordProgressWindow : public QDialog {
public:
    // Runs on the same thread as the export and lives only for the length of one save.
    explicit WordProgressWindow(int pageCount, QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("wordProgress"));
        setWindowTitle(QStringLiteral("Формирование документа Microsoft Word"));
        auto* v = new QVBoxLayout(this);
        // Starts at page 1 of the whole report's page count, before any progress has arrived.
        m_page = new QLabel(QStringLiteral("Формирование страницы 1 из ") + QString::number(pageCount), this);
        m_percent = new QLabel(QStringLiteral("Выполнено 0%"), this);
        m_status = new QLabel(QStringLiteral("Загрузка Microsoft Word..."), this);
        for (QLabel* l : {m_page, m_percent, m_status})
            v->addWidget(l);
        // Widens the dialog to the title's width plus 120 pixels, so the title bar is not cut
        // short.
        setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 120);
    }
    // A report with page 0 carries only a status text, so the page and percent lines keep their
    // last values.
    void showProgress(const WordExportProgress& p)
    {
        if (p.page > 0) {
            m_page->setText(QStringLiteral("Формирование страницы %1 из %2").arg(p.page).arg(p.pageCount));
            // The percentage under the picture N3: three places, blanks in front.
            m_percent->setText(QStringLiteral("Выполнено %1%").arg(p.percent, 3));
        }
        // An empty status leaves the previous status line in place.
        if (!p.status.empty())
            m_status->setText(QString::fromStdString(p.status));
        // Lets the labels repaint between pages, because the export blocks the event loop; this is
        // also why saveToWord makes the dialog application-modal.
        QCoreApplication::processEvents();
    }

private:
    QLabel* m_page;
    QLabel* m_percent;
    QLabel* m_status;
};

} // namespace

// An empty factory is replaced by defaultWordBasicFactory(), so m_word is never empty afterwards.
// The printer is created in high-resolution mode.
PreviewWindow::PreviewWindow(ReportPages& pages, WordBasicFactory word, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_word(word ? std::move(word) : defaultWordBasicFactory()),
      m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр отчета"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // Falls back to the window title when the report has no title of its own.
    m_printer.setDocName(pages.title().isEmpty() ? windowTitle() : pages.title());
    widgets::applyChosenPrinter(m_printer);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The menu must be built before the tool bars, because each tool bar button looks up its menu
    // action by name.
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    buildMenu(bar);
    // Two rows: what is done with the report, then moving through its pages and marking them.
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("toolBar"));
    auto* pageTools = new QToolBar(this);
    pageTools->setObjectName(QStringLiteral("pageToolBar"));
    // Also creates the zoom box, page field and mark box that refresh() writes to.
    buildToolBar(tools, pageTools);
    layout->addWidget(tools);
    layout->addWidget(pageTools);

    // The view keeps a reference to the same ReportPages, so it must not outlive m_pages.
    m_view = new PagesView(m_pages, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pagesArea"));
    // The scroll area takes ownership of the view.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    layout->addWidget(m_scroll, 1);
    // The Ctrl + wheel steps go through the same zoomIn/zoomOut as the keyboard shortcuts.
    connect(m_view, &PagesView::zoomStep, this, [this](int d) { d > 0 ? zoomIn() : zoomOut(); });
    // Zooming a step in or out from the keyboard, beside the menu's fixed steps.
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, this, &PreviewWindow::zoomIn);
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, this, &PreviewWindow::zoomOut);

    // event() checks m_status for null, so status tips that arrive before this point go to QDialog
    // instead.
    m_status = new QStatusBar(this);
    m_marked = new QLabel(this);
    m_marked->setObjectName(QStringLiteral("markedCount"));
    m_status->addPermanentWidget(m_marked);
    layout->addWidget(m_status);

    resize(900, 700);
    // Must come last: it needs every control built and reads the viewport size for the fitted
    // zooms.
    refresh();
}

PreviewWindow::~PreviewWindow() = default;

// A null slot leaves the connection to the caller, as the zoom items do. A null menu makes an
// action for the tool bar only. The action is registered under its name; a repeated name replaces
// the earlier pointer in m_actions.
QAction* PreviewWindow::addAction(QMenu* menu, const QString& name, const QString& text, const QKeySequence& key,
                                  const QString& status, void (PreviewWindow::*slot)())
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setStatusTip(status);
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    if (menu)
        menu->addAction(a);
    m_actions[name] = a;
    return a;
}

// Gives nullptr for an unknown name, so callers must use names that addAction has already
// registered.
QAction* PreviewWindow::action(const QString& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void PreviewWindow::buildMenu(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    addAction(file, QStringLiteral("print"), QStringLiteral("&Печать..."), QKeySequence(Qt::CTRL | Qt::Key_P),
              QStringLiteral("Печать отчета"), &PreviewWindow::runPrintWindow);
    addAction(file, QStringLiteral("word"), QStringLiteral("Сохранить в формате MS &Word"),
              QKeySequence(Qt::ALT | Qt::Key_W), QStringLiteral("Сохранить отчет в MS Word"),
              &PreviewWindow::runWordWindow);
    addAction(file, QStringLiteral("pdf"), QStringLiteral("Сохранить в PDF"), QKeySequence(),
              QStringLiteral("Сохранить отчет в файл PDF"), &PreviewWindow::runPdfWindow);
    file->addSeparator();
    // reject() makes exec() return Rejected, and m_printed stays false.
    addAction(file, QStringLiteral("exit"), QStringLiteral("Вы&ход"), QKeySequence(Qt::ALT | Qt::Key_X),
              QStringLiteral("Выход без печати отчета"), &PreviewWindow::reject);

    QMenu* view = bar->addMenu(QStringLiteral("&Просмотр"));
    addAction(view, QStringLiteral("next"), QStringLiteral("&Следующая страница"), QKeySequence(Qt::ALT | Qt::Key_N),
              QStringLiteral("Просмотр следующих(ей) страниц(ы) отчета"), &PreviewWindow::nextPage);
    addAction(view, QStringLiteral("previous"), QStringLiteral("&Предыдущая страница"),
              QKeySequence(Qt::ALT | Qt::Key_P), QStringLiteral("Просмотр предыдущих(ей) страниц(ы) отчета"),
              &PreviewWindow::previousPage);
    addAction(view, QStringLiteral("last"), QStringLiteral("&Последняя страница"), QKeySequence(Qt::ALT | Qt::Key_L),
              QStringLiteral("Просмотр последней страницы отчета"), &PreviewWindow::lastPage);
    addAction(view, QStringLiteral("first"), QStringLiteral("&Первая страница"), QKeySequence(Qt::ALT | Qt::Key_F),
              QStringLiteral("Просмотр первой страницы отчета"), &PreviewWindow::firstPage);
    view->addSeparator();
    addAction(view, QStringLiteral("goTo"), QStringLiteral("&Перейти к ..."), QKeySequence(Qt::ALT | Qt::Key_G),
              QStringLiteral("Просмотр указанной страницы отчета"), &PreviewWindow::runGoToWindow);
    addAction(view, QStringLiteral("viewLayout"), QStringLiteral("&Изменить просмотр"),
              QKeySequence(Qt::ALT | Qt::Key_V), QStringLiteral("Изменить количество показываемых страниц"),
              &PreviewWindow::runViewLayoutWindow);

    QMenu* zoom = bar->addMenu(QStringLiteral("&Масштаб"));
    // The group makes the zoom items exclusive: checking one unchecks the rest.
    auto* group = new QActionGroup(this);
    // Key i belongs to kZooms[i] and to kZoomMenuTexts[i].
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_1),
        QKeySequence(Qt::CTRL | Qt::Key_2), QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence(Qt::CTRL | Qt::Key_4),
        QKeySequence(Qt::CTRL | Qt::Key_5), QKeySequence(Qt::CTRL | Qt::Key_6)};
    for (std::size_t i = 0; i < kZooms.size(); ++i) {
        // Named "zoom" plus the index in kZooms, so refresh() can rebuild the name from m_zoom's
        // position, for example the third zoom becomes "zoom2".
        QAction* a = addAction(zoom, QStringLiteral("zoom%1").arg(i), QString::fromUtf8(kZoomMenuTexts[i]), keys[i],
                               {}, nullptr);
        a->setCheckable(true);
        group->addAction(a);
        const Zoom z = kZooms[i];
        // Each item captures its own zoom by value.
        connect(a, &QAction::triggered, this, [this, z] { setZoom(z); });
    }

    QMenu* archive = bar->addMenu(QStringLiteral("&Архив"));
    addAction(archive, QStringLiteral("archive"), QStringLiteral("&Архивация отчета"), QKeySequence(Qt::ALT | Qt::Key_A),
              QStringLiteral("Произвести архивацию отчета"), &PreviewWindow::runArchive);
}

void PreviewWindow::buildToolBar(QToolBar* bar, QToolBar* pageBar)
{
    QStyle* s = style();
    // Makes a separate tool bar action that forwards to the menu action of the same name, so each
    // command has a single slot. SP_CustomBase means no icon, only text.
    const auto button = [&](const QString& name, const QString& tip, QStyle::StandardPixmap icon, const QString& text) {
        QAction* a = action(name);
        auto* b = new QAction(this);
        b->setObjectName(name + QStringLiteral("Button"));
        if (icon != QStyle::SP_CustomBase)
            b->setIcon(s->standardIcon(icon));
        b->setText(text);
        b->setToolTip(tip);
        b->setStatusTip(tip);
        connect(b, &QAction::triggered, a, &QAction::trigger);
        // The button is enabled exactly when its menu item is.
        connect(a, &QAction::enabledChanged, b, &QAction::setEnabled);
        bar->addAction(b);
        return b;
    };
    button(QStringLiteral("print"), QStringLiteral("Печать отчета на устройство вывода"), QStyle::SP_CustomBase,
           QStringLiteral("Печать"));
    button(QStringLiteral("exit"), QStringLiteral("Выход без печати отчета"), QStyle::SP_DialogCloseButton,
           QStringLiteral("Выход"));
    button(QStringLiteral("word"), QStringLiteral("Сохранение отчета в MS Word"), QStyle::SP_CustomBase,
           QStringLiteral("Word"));
    button(QStringLiteral("pdf"), QStringLiteral("Сохранение отчета в файл PDF"), QStyle::SP_CustomBase,
           QStringLiteral("PDF"));
    button(QStringLiteral("archive"), QStringLiteral("Архивировать отчет"), QStyle::SP_CustomBase,
           QStringLiteral("Архив"));
    bar->addSeparator();

    // Items are added in kZooms order, so a combo index equals the zoom's index in kZooms.
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (Zoom z : kZooms)
        m_zoomBox->addItem(zoomText(z));
    m_zoomBox->setToolTip(QStringLiteral("Выбор масштаба просмотра"));
    m_zoomBox->setStatusTip(m_zoomBox->toolTip());
    // activated fires only on a user choice, so refresh() calling setCurrentIndex does not come
    // back here.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int i) { setZoom(kZooms[static_cast<std::size_t>(i)]); });
    bar->addWidget(m_zoomBox);
    button(QStringLiteral("viewLayout"), QStringLiteral("Изменить просмотр"), QStyle::SP_FileDialogListView, {});
    bar->addSeparator();
    // Has no menu: it lives on the tool bar only.
    auto* setup = addAction(nullptr, QStringLiteral("printerSetup"), QStringLiteral("Принтер..."), {},
                            QStringLiteral("Настройка печати"), &PreviewWindow::runPrinterSetup);
    setup->setToolTip(QStringLiteral("Настройка печати"));
    bar->addAction(setup);

    // The button lambda captures bar by reference, so from here on it adds to the page tool bar.
    bar = pageBar;
    button(QStringLiteral("first"), QStringLiteral("Первая страница"), QStyle::SP_MediaSkipBackward, {});
    button(QStringLiteral("previous"), QStringLiteral("Предыдущая страница"), QStyle::SP_MediaSeekBackward, {});
    button(QStringLiteral("next"), QStringLiteral("Следующая страница"), QStyle::SP_MediaSeekForward, {});
    button(QStringLiteral("last"), QStringLiteral("Последняя страница"), QStyle::SP_MediaSkipForward, {});

    // The buddy lets the label's mnemonic move focus to the page field.
    auto* pageLabel = new QLabel(QStringLiteral(" &Лист: "), this);
    m_pageField = new QSpinBox(this);
    m_pageField->setObjectName(QStringLiteral("pageField"));
    // The lower bound of 1 keeps the range valid even for a report with no pages.
    m_pageField->setRange(1, std::max(1, m_pages.pageCount()));
    m_pageField->setToolTip(QStringLiteral("Номер текущего листа"));
    m_pageField->setStatusTip(m_pageField->toolTip());
    // Wide enough for five digits plus 28 pixels for the arrows.
    m_pageField->setMinimumWidth(m_pageField->fontMetrics().horizontalAdvance(QStringLiteral("99999")) + 28);
    pageLabel->setBuddy(m_pageField);
    // refresh() calls setValue, which also emits valueChanged; the guard keeps that from jumping
    // pages again.
    connect(m_pageField, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_refreshing)
            goToPage(v);
    });
    bar->addWidget(pageLabel);
    bar->addWidget(m_pageField);
    bar->addSeparator();

    auto* markAllAction = addAction(nullptr, QStringLiteral("markAll"), QStringLiteral("Отметить все"), {},
                                    QStringLiteral("Отметить все страницы"), &PreviewWindow::markAllPages);
    markAllAction->setToolTip(QStringLiteral("Отметить все страницы"));
    markAllAction->setIcon(s->standardIcon(QStyle::SP_DialogApplyButton));
    bar->addAction(markAllAction);
    auto* unmarkAllAction = addAction(nullptr, QStringLiteral("unmarkAll"), QStringLiteral("Снять все"), {},
                                      QStringLiteral("Снять отметки со всех страниц"), &PreviewWindow::unmarkAllPages);
    unmarkAllAction->setToolTip(QStringLiteral("Снять отметки со всех страниц"));
    unmarkAllAction->setIcon(s->standardIcon(QStyle::SP_DialogResetButton));
    bar->addAction(unmarkAllAction);
    m_markBox = new QCheckBox(this);
    m_markBox->setObjectName(QStringLiteral("markBox"));
    // Same guard: setChecked in refresh() emits toggled.
    connect(m_markBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            setCurrentMarked(on);
    });
    bar->addWidget(m_markBox);
}

// For example, with 10 pages, current page 9 and a 2 × 2 layout: min(10, 9 + 4 − 1) = 10.
int PreviewWindow::lastShownPage() const { return std::min(m_pages.pageCount(), m_current + shownPerScreen() - 1); }

// Out-of-range pages are pulled to the nearest end: page 15 of 10 shows page 10, and page 0 shows
// page 1.
void PreviewWindow::goToPage(int page)
{
    m_current = std::clamp(page, 1, m_pages.pageCount());
    refresh();
}

// Moves a whole screen: from page 1 with 4 per screen to page 5. It does nothing once the last
// page is already shown.
void PreviewWindow::nextPage()
{
    if (lastShownPage() < m_pages.pageCount())
        goToPage(m_current + shownPerScreen());
}

// From page 3 with 4 per screen: 3 − 4 = −1, which goToPage clamps to 1.
void PreviewWindow::previousPage() { goToPage(m_current - shownPerScreen()); }

void PreviewWindow::firstPage() { goToPage(1); }

// With 10 pages and 4 per screen it starts at 7, showing 7 to 10. When the report has fewer pages
// than a screen holds, the start clamps to 1.
void PreviewWindow::lastPage() { goToPage(m_pages.pageCount() - shownPerScreen() + 1); }

void PreviewWindow::setViewLayout(int columns, int rows)
{
    // A layout value of 0 becomes 1, and 150 becomes 99.
    m_columns = std::clamp(columns, 1, 99);
    m_rows = std::clamp(rows, 1, 99);
    refresh();
}

void PreviewWindow::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    refresh();
}

// Marks only m_current, even when several pages are shown; refresh() disables the mark box in that
// case.
void PreviewWindow::setCurrentMarked(bool on)
{
    m_pages.setMarked(m_current, on);
    refresh();
}

void PreviewWindow::markAll(bool on)
{
    m_pages.markAll(on);
    refresh();
}

// The single place where every control and the view are brought into line with m_current,
// m_columns, m_rows, m_zoom and the page marks.
void PreviewWindow::refresh()
{
    m_refreshing = true;
    const int count = m_pages.pageCount();
    const bool atStart = m_current <= 1;
    const bool atEnd = lastShownPage() >= count;
    action(QStringLiteral("first"))->setEnabled(!atStart);
    action(QStringLiteral("previous"))->setEnabled(!atStart);
    action(QStringLiteral("next"))->setEnabled(!atEnd);
    action(QStringLiteral("last"))->setEnabled(!atEnd);
    m_pageField->setValue(m_current);
    // With one page or none there is nowhere else to go, so the page field and "goTo" are
    // disabled.
    m_pageField->setEnabled(count > 1);
    action(QStringLiteral("goTo"))->setEnabled(count > 1);

    // The mark box speaks of one page: it works while one page is shown of several.
    const bool marked = m_pages.marked(m_current);
    m_markBox->setEnabled(count > 1 && shownPerScreen() == 1);
    m_markBox->setChecked(marked);
    m_markBox->setText(marked ? QStringLiteral("Страница отобрана для печати") : QStringLiteral("Страница исключена из печати"));
    m_marked->setText(QStringLiteral("Отмечено страниц: %1 из %2").arg(m_pages.markedCount()).arg(count));

    // The zoom's position in kZooms gives both the checked menu item name and the combo index.
    const auto zi = static_cast<int>(std::find(kZooms.begin(), kZooms.end(), m_zoom) - kZooms.begin());
    action(QStringLiteral("zoom%1").arg(zi))->setChecked(true);
    m_zoomBox->setCurrentIndex(zi);

    // Passes the viewport size so the fitted zooms fit the visible area, not the whole window.
    m_view->display(m_current, m_columns, m_rows, m_zoom, m_scroll->viewport()->size());
    m_refreshing = false;
}

bool PreviewWindow::event(QEvent* e)
{
    // The status texts of the menu items and the controls go to the window's status line.
    if (e->type() == QEvent::StatusTip && m_status) {
        // Consuming the event keeps QDialog's default handling from seeing it.
        m_status->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

void PreviewWindow::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Only these two zooms pass through to refresh() on a resize, since their size follows the
    // viewport. The other zooms skip it.
    if (m_zoom == Zoom::None || m_zoom == Zoom::PageWidth)
        refresh();
}

bool PreviewWindow::printPages(const PageSelection& selection, int copies, bool collate)
{
    // Turns the selection into page numbers; an empty result ends the print with a message.
    const std::vector<int> chosen = m_pages.choose(selection);
    if (chosen.empty()) {
        widgets::showError(this, QStringLiteral("Нет страниц для печати: ни одна страница не подходит под выбор."));
        return false;
    }
    // Printing to a device needs a named printer. Output set to a PDF file through printer setup
    // passes this check.
    if (m_printer.outputFormat() == QPrinter::NativeFormat && m_printer.printerName().isEmpty()) {
        widgets::showError(this, QStringLiteral("Принтер не установлен.|Выберите принтер в настройке печати или "
                                                "сохраните отчет в PDF."));
        return false;
    }
    std::vector<int> sequence = chosen;
    // When the device cannot make copies itself, the copies and their order are built into the
    // sheet sequence and sent as one job.
    if (m_printer.supportsMultipleCopies()) {
        m_printer.setCopyCount(copies);
        m_printer.setCollateCopies(collate);
    } else {
        // The device makes one copy: the copies are sheets of this job.
        m_printer.setCopyCount(1);
        sequence = copySequence(chosen, copies, collate);
    }
    // Pointers into m_pages; they stay valid because painting finishes inside this call.
    std::vector<const PageLines*> sheets;
    for (int page : sequence)
        sheets.push_back(&m_pages.lines(page));
    // Lets the page painter place lines on the whole sheet.
    m_printer.setFullPage(true);
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = paintPages(m_printer, sheets, m_pages.format(), &error);
    // The cursor is restored before any error box appears.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        widgets::showError(this, error);
        return false;
    }
    // Accepting makes exec() return Accepted, which previewReport reports as printed.
    m_printed = true;
    accept();
    return true;
}

bool PreviewWindow::saveToWord(const PageSelection& selection, const WordDocumentSettings& settings)
{
    const std::vector<int> chosen = m_pages.choose(selection);
    if (chosen.empty()) {
        widgets::showError(this, QStringLiteral("Нет страниц для сохранения: ни одна страница не подходит под выбор."));
        return false;
    }
    // Checked before the word processor is started, so a blank name never launches it.
    if (trimmedDocumentName(settings.fileName).empty()) {
        widgets::showError(this, QStringLiteral("Не указано имя документа."));
        return false;
    }
    // The progress counts against the whole report's page count, not the number of chosen pages.
    WordProgressWindow progress(m_pages.pageCount(), this);
    // Modal: the events processed between pages must not start another print or save.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    // Paints the dialog before the factory call, which may be slow.
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string saved;
    QString failure;
    try {
        // A null result is thrown, so it is reported the same way as export failures.
        std::unique_ptr<platform::WordBasic> word = m_word();
        if (!word)
            throw platform::WordBasicError("Текстовый процессор недоступен: документ не создан.");
        saved = exportToWord(*word, m_pages, chosen, settings,
                             [&progress](const WordExportProgress& p) { progress.showProgress(p); });
    } catch (const std::exception& e) {
        // Every std::exception becomes the message text. The cursor and progress window are
        // cleaned up before it is shown.
        failure = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    progress.close();
    if (!failure.isEmpty()) {
        widgets::showError(this, failure);
        return false;
    }
    const QString name = QString::fromStdString(saved);
    // Opens the saved file with the desktop's handler for it; otherwise a message names the file.
    if (settings.show)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()));
    else
        inform(this, QStringLiteral("wordDone"), QStringLiteral("Формирование документа"),
               QStringLiteral("Документ Microsoft Word ") + name + QStringLiteral(" успешно создан!"));
    return true;
}

// Passes the chosen pages to writePdf, which reports any problem, including an empty choice,
// through the error string.
bool PreviewWindow::savePdf(const PageSelection& selection, const QString& file)
{
    QString error;
    if (!writePdf(m_pages, m_pages.choose(selection), file, &error)) {
        widgets::showError(this, error);
        return false;
    }
    // The path is shown with the platform's separators.
    m_status->showMessage(QStringLiteral("Отчет сохранен в файл ") + QDir::toNativeSeparators(file));
    return true;
}

// Archives under the current working directory. It returns the archive path, or an empty string
// after showing the error.
QString PreviewWindow::archive()
{
    try {
        const auto path = archiveReport(m_pages, std::filesystem::current_path());
        const QString file = QString::fromStdString(path.string());
        inform(this, QStringLiteral("archiveDone"), QStringLiteral("Архивация отчета"),
               QStringLiteral("Отчет помещен в архив:\n") + QDir::toNativeSeparators(file));
        return file;
    } catch (const std::exception& e) {
        widgets::showError(this, QString::fromUtf8(e.what()));
        return {};
    }
}

void PreviewWindow::runPrintWindow()
{
    PrintWindow w(m_printer, m_pages.pageCount(), m_current, this);
    // Prints only when the print window was accepted, using that window's selection, copies and
    // collation.
    if (w.exec() == QDialog::Accepted)
        printPages(w.selection(), w.copies(), w.collate());
}

void PreviewWindow::runWordWindow()
{
    WordWindow w(m_pages.pageCount(), m_current, this);
    if (w.exec() == QDialog::Accepted)
        saveToWord(w.selection(), w.settings());
}

// Opens the PDF window first, then a file dialog whose default name comes from the report title.
void PreviewWindow::runPdfWindow()
{
    PdfWindow w(m_pages.pageCount(), m_current, this);
    if (w.exec() != QDialog::Accepted)
        return;
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"),
                                                fileNamePart(m_pages.title()) + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF (*.pdf)"));
    // An empty name means the file dialog was cancelled, so nothing is saved.
    if (file.isEmpty())
        return;
    // Adds the extension only when there is none: "report" becomes "report.pdf", while
    // "report.txt" stays as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    savePdf(w.selection(), file);
}

void PreviewWindow::runGoToWindow()
{
    GoToPageWindow w(m_pages.pageCount(), m_current, this);
    if (w.exec() == QDialog::Accepted)
        goToPage(w.page());
}

void PreviewWindow::runViewLayoutWindow()
{
    ViewLayoutWindow w(m_columns, m_rows, this);
    if (w.exec() == QDialog::Accepted)
        setViewLayout(w.columns(), w.rows());
}

void PreviewWindow::runPrinterSetup()
{
    // Settings are written straight into m_printer, so the next print uses them. File output is
    // offered, and the dialog's result is not checked.
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Параметры печати"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.exec();
}

// The path is discarded, because archive() has already told the user where the report went.
void PreviewWindow::runArchive() { archive(); }

} // namespace zolvar::preview::ui
