#include "preview/page_painter.h"

#include "platform/codepage.h"
#include "templates/field_filling.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zolvar::preview {

QFont reportFont(const runtime::ReportFormat& format)
{
    QFont font(QString::fromLatin1(kReportFontFamily));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(format.fontSize > 0 ? format.fontSize : 8);
    font.setWeight(format.bold ? QFont::Bold : QFont::Normal);
    // Kerning would move the columns of a frame apart from the columns of the text.
    font.setKerning(false);
    return font;
}

QString lineText(std::string_view cp1251, const runtime::ReportFormat& format)
{
    const std::string utf8 = format.courierNew ? platform::cp1251::toUtf8(cp1251) : templates::reportFontToUtf8(cp1251);
    return QString::fromStdString(utf8);
}

namespace {

bool isFramePiece(QChar c) { return c.unicode() >= 0x2500 && c.unicode() <= 0x257F; }

} // namespace

void paintPage(QPainter& painter, const PageLines& lines, const runtime::ReportFormat& format, double dotsPerMm)
{
    const SheetSize sheet = sheetSize(format);
    const QRectF sheetRect(0, 0, sheet.width * dotsPerMm, sheet.height * dotsPerMm);
    painter.save();
    painter.fillRect(sheetRect, Qt::white);
    painter.setClipRect(sheetRect);
    painter.setPen(Qt::black);
    painter.setFont(reportFont(format));
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double advance = metrics.horizontalAdvance(QLatin1Char('0'));
    const double lineHeight = std::max(1, format.lineHeight) * dotsPerMm;
    // The text sits in the middle of its line's height: a font taller than the line (14 points
    // on 4 mm) spreads evenly over both neighbours instead of climbing into the one above.
    const double baseline = (lineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    // Frame pieces are stretched (or squeezed) upright to fill their line exactly, so the
    // frames of consecutive lines join whatever the font size and the line height; they stay
    // text, so a PDF of the page still reads them.
    // A tenth more than the line, so rounding at small sizes leaves no seam between lines.
    const QRectF bar = metrics.boundingRect(QChar(0x2502));
    const double stretch = bar.height() > 0 ? lineHeight * 1.1 / bar.height() : 1.0;
    const double left = std::max(0, format.xpos) * dotsPerMm;
    double top = std::max(0, format.ypos) * dotsPerMm;
    for (const std::string& line : lines) {
        const QString text = lineText(line, format);
        qsizetype i = 0;
        while (i < text.size()) {
            const bool frame = isFramePiece(text[i]);
            qsizetype end = i;
            while (end < text.size() && isFramePiece(text[end]) == frame)
                ++end;
            const QString run = text.mid(i, end - i);
            const double x = left + static_cast<double>(i) * advance;
            if (!frame) {
                if (!run.trimmed().isEmpty())
                    painter.drawText(QPointF(x, top + baseline), run);
            } else {
                painter.save();
                painter.translate(x, top + lineHeight / 2 - stretch * bar.center().y());
                painter.scale(1.0, stretch);
                painter.drawText(QPointF(0, 0), run);
                painter.restore();
            }
            i = end;
        }
        top += lineHeight;
    }
    painter.restore();
}

QImage renderPage(const PageLines& lines, const runtime::ReportFormat& format, double dpi)
{
    const SheetSize sheet = sheetSize(format);
    const double dotsPerMm = dpi / 25.4;
    QImage image(static_cast<int>(std::lround(sheet.width * dotsPerMm)),
                 static_cast<int>(std::lround(sheet.height * dotsPerMm)), QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, lines, format, dotsPerMm);
    return image;
}

bool paintPages(QPagedPaintDevice& device, const std::vector<const PageLines*>& pages,
                const runtime::ReportFormat& format, QString* error)
{
    const SheetSize sheet = sheetSize(format);
    const bool across = sheet.width > sheet.height;
    // The page size is given upright and turned by the orientation, so a printer gets A4
    // landscape rather than a sheet 297 mm wide it may not know.
    const QSizeF upright = across ? QSizeF(sheet.height, sheet.width) : QSizeF(sheet.width, sheet.height);
    const QPageLayout layout(QPageSize(upright, QPageSize::Millimeter), across ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("Не удалось начать печать на устройство вывода");
        return false;
    }
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    bool first = true;
    for (const PageLines* page : pages) {
        if (!first && !device.newPage()) {
            if (error)
                *error = QStringLiteral("Не удалось начать новую страницу");
            painter.end();
            return false;
        }
        first = false;
        paintPage(painter, *page, format, dotsPerMm);
    }
    if (pages.empty())
        painter.fillRect(QRectF(0, 0, 1, 1), Qt::white);
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Не удалось завершить печать");
        return false;
    }
    return true;
}

std::vector<int> copySequence(const std::vector<int>& pages, int copies, bool collate)
{
    copies = std::max(1, copies);
    std::vector<int> out;
    out.reserve(pages.size() * static_cast<std::size_t>(copies));
    if (collate) {
        for (int c = 0; c < copies; ++c)
            out.insert(out.end(), pages.begin(), pages.end());
    } else {
        for (int page : pages)
            out.insert(out.end(), static_cast<std::size_t>(copies), page);
    }
    return out;
}

} // namespace zolvar::preview
