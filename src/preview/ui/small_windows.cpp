/*
 * Builds the preview's five small modal dialogs and the two printer labels. Each constructor
 * creates its input widgets as children of the dialog, lays them out and adds an accept button.
 * The caller reads the chosen values through the getters after the dialog closes, and the dialogs
 * that choose pages take that choice from a PageChoiceBox built from the page count and current
 * page. In the print dialog the sorting check box drives CollatePicture, which redraws its stacks
 * of sheets each time the box is toggled.
 */
#include "preview/ui/small_windows.h"

#include "preview/ui/page_choice_box.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zolvar::preview::ui {

namespace {

// Adds an accept button with the given text and a Cancel button, and wires them to the dialog's
// accept and reject. The accept button is the default, so Enter accepts. Both buttons carry object
// names, "ok" and "cancel", so they can be found by name.
QDialogButtonBox* okCancel(QDialog* d, const QString& okText)
{
    auto* buttons = new QDialogButtonBox(d);
    QPushButton* ok = buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

// The range is set before the value so that a starting value outside it is clamped into it:
// numberField(p, 1, 5, 0) shows 1. Setting 150 first would cut it to the spin box's default
// maximum of 99, where it would stay.
QSpinBox* numberField(QWidget* parent, int from, int to, int value)
{
    auto* s = new QSpinBox(parent);
    s->setRange(from, to);
    s->setValue(value);
    return s;
}

} // namespace

// The upper end is at least 1, so a report with no pages still gets a valid 1..1 field. A current
// page outside the range is clamped by numberField.
GoToPageWindow::GoToPageWindow(int pageCount, int current, QWidget* parent)
    : QDialog(parent), m_page(numberField(this, 1, std::max(1, pageCount), current))
{
    setObjectName(QStringLiteral("goToPage"));
    setWindowTitle(QStringLiteral("Перейти к странице отчета"));
    const QString prompt = QStringLiteral("Ввод номера страницы с 1 по ") + QString::number(pageCount);
    m_page->setToolTip(prompt);
    m_page->setStatusTip(prompt);
    // Selecting the number lets the first keystroke replace it rather than append to it.
    m_page->selectAll();
    auto* form = new QFormLayout;
    // The ampersand and the buddy together make the label's shortcut move the focus to the spin
    // box.
    auto* label = new QLabel(QStringLiteral("&Номер страницы:"), this);
    label->setBuddy(m_page);
    form->addRow(label, m_page);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    auto* hint = new QLabel(prompt, this);
    hint->setObjectName(QStringLiteral("prompt"));
    v->addWidget(hint);
    v->addWidget(okCancel(this, QStringLiteral("OK")));
}

// The spin box holds its value within 1..max(1, pageCount), so the page returned never falls
// outside that range.
int GoToPageWindow::page() const { return m_page->value(); }

// Both fields take 1 to 99 and clamp the layout they are given, so 0 columns shows as 1.
ViewLayoutWindow::ViewLayoutWindow(int columns, int rows, QWidget* parent)
    : QDialog(parent), m_columns(numberField(this, 1, 99, columns)), m_rows(numberField(this, 1, 99, rows))
{
    setObjectName(QStringLiteral("viewLayout"));
    // The title as the program has always spelled it.
    setWindowTitle(QStringLiteral("Параментры просмотра отчета"));
    auto* group = new QGroupBox(QStringLiteral("Расположение"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Столбцов"), m_columns);
    form->addRow(QStringLiteral("Рядов"), m_rows);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    // There is only an accept button and no Cancel, so the window can be left without accepting
    // only by closing it or pressing Escape, which QDialog turns into a rejection.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    v->addWidget(buttons);
}

int ViewLayoutWindow::columns() const { return m_columns->value(); }
int ViewLayoutWindow::rows() const { return m_rows->value(); }

CollatePicture::CollatePicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("collatePicture"));
    // The minimum size comes from the font at construction, so the picture cannot be squeezed
    // smaller than its three stacks.
    setMinimumSize(sizeHint());
}

void CollatePicture::setCollate(bool on)
{
    m_collate = on;
    // update() only schedules a repaint, so several toggles before the next paint are drawn once.
    update();
}

// w fits the label "  3" plus a margin, and the stacks sit 8 pixels apart. A stack's sheets start
// one line apart and are two lines tall, so the lowest sheet ends at 4 + 4 lines. With "  3" 20 px
// wide and 16 px lines, w = 34 and the hint is 134 × 74.
QSize CollatePicture::sizeHint() const
{
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("  3")) + 14;
    const int line = fontMetrics().height() + 2;
    return {3 * (w + 8) + 8, 4 * line + 10};
}

void CollatePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("  3")) + 14;
    const int line = fontMetrics().height() + 2;
    p.setPen(palette().color(QPalette::WindowText));
    for (int stack = 0; stack < 3; ++stack) {
        const int x = 6 + stack * (w + 8);
        // Each sheet covers the lower part of the one above it, leaving its number in sight.
        // Sorted: every stack is one whole copy, 1 2 3; not sorted: stack n holds the copies
        // of page n.
        for (int sheet = 0; sheet < 3; ++sheet) {
            const QRect r(x, 4 + sheet * line, w, 2 * line);
            // Filling each sheet white before outlining it hides the lines of the sheet beneath,
            // which is what makes the overlap visible.
            p.fillRect(r, Qt::white);
            p.drawRect(r);
            const int number = m_collate ? sheet + 1 : stack + 1;
            p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("  %1").arg(number));
        }
    }
}

// A PDF printer always shows the fixed PDF label, whatever its name. A printer with no name shows
// the not-installed text.
QString printerTitle(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("Файл PDF");
    return printer.printerName().isEmpty() ? QStringLiteral("Принтер не установлен") : printer.printerName();
}

// For PDF output the port is the output file's name without its folder. Otherwise it is the first
// non-empty value among the system printer entry's location and description, falling back to the
// printer name.
QString printerPort(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QFileInfo(printer.outputFileName()).fileName();
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    if (!info.location().isEmpty())
        return info.location();
    return info.description().isEmpty() ? printer.printerName() : info.description();
}

PrintWindow::PrintWindow(const QPrinter& printer, int pageCount, int current, QWidget* parent)
    : QDialog(parent), m_choice(new PageChoiceBox(pageCount, current, this)), m_copies(numberField(this, 1, 99999, 1)),
      m_collate(new QCheckBox(QStringLiteral("Сортировать"), this)), m_picture(new CollatePicture(this))
{
    setObjectName(QStringLiteral("printWindow"));
    setWindowTitle(QStringLiteral("Печать отчета"));
    auto* v = new QVBoxLayout(this);
    auto* name = new QLabel(printerTitle(printer), this);
    name->setObjectName(QStringLiteral("printerName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* port = new QLabel(QStringLiteral("в ") + printerPort(printer), this);
    port->setObjectName(QStringLiteral("printerPort"));
    v->addWidget(name);
    v->addWidget(port);

    auto* copies = new QGroupBox(QStringLiteral("Копии"), this);
    // The label and the field sit in row 0 and the check box spans both columns of row 1. The
    // picture fills column 2 across both rows.
    auto* cg = new QGridLayout(copies);
    auto* copiesLabel = new QLabel(QStringLiteral("Число копий:"), copies);
    copiesLabel->setBuddy(m_copies);
    m_copies->setToolTip(QStringLiteral("Количество копий отчета при печати"));
    m_copies->setStatusTip(m_copies->toolTip());
    cg->addWidget(copiesLabel, 0, 0);
    cg->addWidget(m_copies, 0, 1);
    cg->addWidget(m_collate, 1, 0, 1, 2);
    cg->addWidget(m_picture, 0, 2, 2, 1);
    // The connection is made before the box is checked, so checking it emits toggled and the
    // picture, which starts unsorted, draws sorted stacks. In the opposite order the picture would
    // stay unsorted while the box showed checked.
    connect(m_collate, &QCheckBox::toggled, m_picture, &CollatePicture::setCollate);
    m_collate->setChecked(true);

    auto* groups = new QHBoxLayout;
    // Top alignment keeps the copies group at the top of the row instead of centred beside the
    // page choice.
    groups->addWidget(copies, 0, Qt::AlignTop);
    groups->addWidget(m_choice);
    v->addLayout(groups);
    v->addWidget(okCancel(this, QStringLiteral("&Печать")));
}

PageSelection PrintWindow::selection() const { return m_choice->selection(); }
int PrintWindow::copies() const { return m_copies->value(); }
bool PrintWindow::collate() const { return m_collate->isChecked(); }

WordWindow::WordWindow(int pageCount, int current, QWidget* parent)
    : QDialog(parent), m_choice(new PageChoiceBox(pageCount, current, this)),
      m_name(new QLineEdit(QStringLiteral("doc1.doc"), this)),
      m_show(new QCheckBox(QStringLiteral("Показать после сохранения"), this))
{
    setObjectName(QStringLiteral("wordWindow"));
    setWindowTitle(QStringLiteral("Сохранение в Microsoft Word"));
    // The typed name is capped at 255 characters. It starts as "doc1.doc", matching
    // WordDocumentSettings' default, and the show box starts unchecked.
    m_name->setMaxLength(255);
    m_name->setToolTip(QStringLiteral("Имя формируемого doc-файла"));
    m_name->setStatusTip(m_name->toolTip());
    m_show->setToolTip(QStringLiteral("Загрузить Microsoft Word и показать документ"));
    m_show->setStatusTip(m_show->toolTip());
    auto* file = new QGroupBox(QStringLiteral("Файл"), this);
    auto* fl = new QFormLayout(file);
    auto* nameLabel = new QLabel(QStringLiteral("Имя:"), file);
    nameLabel->setBuddy(m_name);
    fl->addRow(nameLabel, m_name);
    fl->addRow(m_show);
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_choice);
    v->addWidget(file);
    v->addWidget(okCancel(this, QStringLiteral("&OK")));
}

PageSelection WordWindow::selection() const { return m_choice->selection(); }

// The name goes out as typed, converted to UTF-8. Trailing blanks are kept here and dropped by
// trimmedDocumentName during the export.
WordDocumentSettings WordWindow::settings() const { return {m_name->text().toStdString(), m_show->isChecked()}; }

PdfWindow::PdfWindow(int pageCount, int current, QWidget* parent)
    : QDialog(parent), m_choice(new PageChoiceBox(pageCount, current, this))
{
    setObjectName(QStringLiteral("pdfWindow"));
    setWindowTitle(QStringLiteral("Сохранение в PDF"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(m_choice);
    v->addWidget(okCancel(this, QStringLiteral("&OK")));
}

PageSelection PdfWindow::selection() const { return m_choice->selection(); }

} // namespace zolvar::preview::ui
