#pragma once

// "Предварительный просмотр отчета": the one window every report ends in. It shows the pages,
// moves through them, zooms, marks the pages to print, prints them, saves them for the word
// processor or as PDF, and archives the report.

#include "preview/report_pages.h"
#include "preview/ui/report_preview.h"
#include "preview/word_export.h"
#include "preview/zoom.h"

#include <QDialog>
#include <QPrinter>

#include <map>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenuBar;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QToolBar;

namespace zolvar::preview::ui {

class PagesView;

/**
 * The preview of one report. exec() returns Accepted only after the pages were printed;
 * printed() says the same. Actions are found by object name (action("print"), "word", "pdf",
 * "exit", "next", "previous", "last", "first", "goTo", "viewLayout", "zoom0".."zoom7",
 * "archive", "markAll", "unmarkAll", "printerSetup").
 */
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    /** An empty word factory means this host's word processor (platform::createWordBasic). */
    PreviewWindow(ReportPages& pages, WordBasicFactory word = {}, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    ReportPages& pages() { return m_pages; }
    int currentPage() const { return m_current; }
    /** The last page the view shows. */
    int lastShownPage() const;
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    Zoom zoom() const { return m_zoom; }
    bool printed() const { return m_printed; }

    void goToPage(int page);
    void nextPage();
    void previousPage();
    void firstPage();
    void lastPage();
    void setViewLayout(int columns, int rows);
    void setZoom(Zoom zoom);
    void zoomIn() { setZoom(preview::zoomIn(m_zoom)); }
    void zoomOut() { setZoom(preview::zoomOut(m_zoom)); }
    /** Flips the current page's mark, as the check box does. */
    void setCurrentMarked(bool on);
    void markAll(bool on);

    /** The printer printing goes to: the system's default, or what "Настройка печати" chose
     *  (tests point it at a PDF file or a test queue). */
    QPrinter& printer() { return m_printer; }

    /** Prints the chosen pages with copies and sorting; on success the window closes as
     *  printed. False (with a message shown) when nothing could be printed. */
    bool printPages(const PageSelection& selection, int copies, bool collate);
    /** The save to the word processor after its window: progress, commands, the message. */
    bool saveToWord(const PageSelection& selection, const WordDocumentSettings& settings);
    /** Writes the chosen pages as a PDF file; false with a message shown when it could not. */
    bool savePdf(const PageSelection& selection, const QString& file);
    /** Archives the report (ARCHIVE/ of the working directory) and says where it went; the
     *  path, empty when it failed. */
    QString archive();

    QAction* action(const QString& name) const;
    QCheckBox* markBox() const { return m_markBox; }
    QLabel* markedLabel() const { return m_marked; }
    QComboBox* zoomBox() const { return m_zoomBox; }
    QSpinBox* pageField() const { return m_pageField; }
    PagesView* view() const { return m_view; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* addAction(QMenu* menu, const QString& name, const QString& text, const QKeySequence& key,
                       const QString& status, void (PreviewWindow::*slot)());
    void buildMenu(QMenuBar* bar);
    void buildToolBar(QToolBar* bar, QToolBar* pageBar);
    void refresh();
    int shownPerScreen() const { return m_columns * m_rows; }

    void runPrintWindow();
    void runWordWindow();
    void runPdfWindow();
    void runGoToWindow();
    void runViewLayoutWindow();
    void runPrinterSetup();
    void runArchive();
    void markAllPages() { markAll(true); }
    void unmarkAllPages() { markAll(false); }

    ReportPages& m_pages;
    WordBasicFactory m_word;
    QPrinter m_printer;
    int m_current = 1;
    int m_columns = 1;
    int m_rows = 1;
    Zoom m_zoom = Zoom::PageWidth;
    bool m_printed = false;
    bool m_refreshing = false;

    std::map<QString, QAction*> m_actions;
    PagesView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QCheckBox* m_markBox = nullptr;
    QLabel* m_marked = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QSpinBox* m_pageField = nullptr;
    QStatusBar* m_status = nullptr;
};

} // namespace zolvar::preview::ui
