// Rendering report pages to the image files the preview hands to the word processor: 100 pages
// of a full stock-report-like page each, through ReportPages (layout, the report font with its
// frame characters, PNG files), against plain Qt drawing the same lines into an image and
// saving it as PNG, with nothing of ours in between.

#include "preview/gui_session.h"
#include "preview/report_pages.h"
#include "runtime/report.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

using namespace zolvar;

namespace {

constexpr int kPages = 100;

runtime::Report hundredPages()
{
    runtime::Report report;
    runtime::ReportFormat format;
    format.fontSize = 8;
    format.lineHeight = 3;
    report.begin(format);
    const int perPage = runtime::linesPerPage(format);
    for (int page = 0; page < kPages; ++page) {
        if (page > 0)
            report.line(runtime::kPageBreak);
        for (int i = 0; i < perPage; ++i) {
            std::string line = "Goods " + std::to_string(page * perPage + i);
            line.resize(40, ' ');
            line += "     50.000        10.000      15.000        2.00         30.00";
            report.line(line);
        }
    }
    report.end();
    return report;
}

void PageImageFiles(benchmark::State& state)
{
    preview::GuiSession gui;
    const runtime::Report report = hundredPages();
    for (auto _ : state) {
        preview::ReportPages pages(report);
        for (int p = 1; p <= pages.pageCount(); ++p)
            benchmark::DoNotOptimize(pages.imageFile(p));
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(PageImageFiles)->Unit(benchmark::kMillisecond)->Iterations(2);

// Baseline: the same lines drawn by QPainter into an A4 image at the same resolution and
// saved as PNG.
void PlainQtDrawingAndPng(benchmark::State& state)
{
    preview::GuiSession gui;
    const runtime::Report report = hundredPages();
    const double dpm = preview::ReportPages::kImageDpi / 25.4;
    QTemporaryDir dir;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(8);
    for (auto _ : state) {
        std::size_t next = 0;
        const auto& lines = report.lines();
        for (int page = 0; page < kPages; ++page) {
            QImage image(static_cast<int>(210 * dpm), static_cast<int>(297 * dpm), QImage::Format_RGB32);
            image.setDotsPerMeterX(static_cast<int>(dpm * 1000));
            image.setDotsPerMeterY(static_cast<int>(dpm * 1000));
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                painter.setFont(font);
                double y = 5 * dpm;
                for (; next < lines.size() && lines[next] != runtime::kPageBreak; ++next) {
                    y += 3 * dpm;
                    painter.drawText(QPointF(5 * dpm, y), QString::fromLatin1(lines[next].data(),
                                                                              static_cast<qsizetype>(lines[next].size())));
                }
                ++next;
            }
            image.save(dir.filePath(QStringLiteral("p%1.png").arg(page)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(PlainQtDrawingAndPng)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
