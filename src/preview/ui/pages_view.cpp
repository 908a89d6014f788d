/*
 * Shows a grid of report pages at a chosen scale. display() fixes the first page, the grid and the
 * pixels per millimetre from the zoom and the room given, then sizes the widget to fit. paintEvent
 * draws each page through paintPage, scaled from the device's own resolution, and greys unmarked
 * pages with a note. Ctrl with the wheel emits zoomStep instead of scrolling. The view holds a
 * reference to the ReportPages, which must outlive it.
 */
#include "preview/ui/pages_view.h"

#include "preview/page_painter.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zolvar::preview::ui {

PagesView::PagesView(const ReportPages& pages, QWidget* parent) : QWidget(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("pagesView"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

void PagesView::display(int first, int columns, int rows, Zoom zoom, QSize room)
{
    m_first = first;
    m_columns = std::max(1, columns);
    m_rows = std::max(1, rows);
    const SheetSize sheet = sheetSize(m_pages.format());
    const double screenDpm = logicalDpiX() / 25.4;
    // Gaps sit before, between and after the pages; at least 50 pixels remain for the sheets,
    // however small the room.
    const double freeWidth = std::max(50, room.width() - kGap * (m_columns + 1));
    const double freeHeight = std::max(50, room.height() - kGap * (m_rows + 1));
    const double fitWidth = freeWidth / (m_columns * sheet.width);
    switch (zoom) {
    case Zoom::None:
        // Whole pages fit both ways: one A4 page in 400 by 600 free pixels gives min(400/210,
        // 600/297) = min(1.90, 2.02) = 1.90 dots per mm.
        m_dotsPerMm = std::min(fitWidth, freeHeight / (m_rows * sheet.height));
        break;
    case Zoom::PageWidth:
        m_dotsPerMm = fitWidth;
        break;
    default:
        m_dotsPerMm = screenDpm * zoomFactor(zoom);
        break;
    }
    const int pw = static_cast<int>(std::lround(sheet.width * m_dotsPerMm));
    const int ph = static_cast<int>(std::lround(sheet.height * m_dotsPerMm));
    m_size = QSize(m_columns * pw + kGap * (m_columns + 1), m_rows * ph + kGap * (m_rows + 1));
    setFixedSize(m_size.expandedTo(QSize(1, 1)));
    update();
}

void PagesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const SheetSize sheet = sheetSize(m_pages.format());
    const double deviceDpm = logicalDpiX() / 25.4;
    const double pw = sheet.width * m_dotsPerMm;
    const double ph = sheet.height * m_dotsPerMm;
    for (int r = 0; r < m_rows; ++r) {
        for (int c = 0; c < m_columns; ++c) {
            const int page = m_first + r * m_columns + c;
            // Pages run row by row; past the last page the rest of the grid stays plain
            // background, so painting ends here.
            if (page > m_pages.pageCount())
                return;
            const QPointF origin(kGap + c * (pw + kGap), kGap + r * (ph + kGap));
            // A dark shadow 3 pixels down and right, drawn first so the sheet covers most of it.
            painter.fillRect(QRectF(origin + QPointF(3, 3), QSizeF(pw, ph)), QColor(0x40, 0x40, 0x40));
            painter.save();
            painter.translate(origin);
            // The page routine measures in the device's own millimetres; the zoom is a scale,
            // so the font grows with the sheet.
            painter.scale(m_dotsPerMm / deviceDpm, m_dotsPerMm / deviceDpm);
            paintPage(painter, m_pages.lines(page), m_pages.format(), deviceDpm);
            painter.restore();
            if (!m_pages.marked(page)) {
                // A page left out of printing is greyed, so marks show in a view of many pages.
                painter.fillRect(QRectF(origin, QSizeF(pw, ph)), QColor(0x80, 0x80, 0x80, 0x50));
                painter.setPen(QColor(0x90, 0, 0));
                painter.drawText(QRectF(origin, QSizeF(pw, ph)).adjusted(4, 4, -4, -4), Qt::AlignRight | Qt::AlignTop,
                                 QStringLiteral("Страница исключена из печати"));
            }
            painter.setPen(Qt::black);
            painter.drawRect(QRectF(origin, QSizeF(pw, ph)));
        }
    }
}

void PagesView::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Only the sign of the vertical delta counts: any amount up is one step, and down or zero
        // is one step back.
        Q_EMIT zoomStep(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    // Without Ctrl the event goes to QWidget, which ignores it, so an enclosing scroll area can
    // scroll.
    QWidget::wheelEvent(event);
}

} // namespace zolvar::preview::ui
