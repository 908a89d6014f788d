#pragma once

// The pages of the preview on the screen: columns × rows of sheets from the current page on,
// at the zoom chosen, drawn by the same routine that prints them.

#include "preview/report_pages.h"
#include "preview/zoom.h"

#include <QWidget>

namespace zolvar::preview::ui {

class PagesView : public QWidget {
    Q_OBJECT
public:
    PagesView(const ReportPages& pages, QWidget* parent = nullptr);

    /** Shows `columns` × `rows` sheets from `first` on, at `zoom`; `room` is the size the
     *  fitted zooms fit into (the scroll area's viewport). */
    void display(int first, int columns, int rows, Zoom zoom, QSize room);

    /** Pixels per millimetre of the sheets as now shown. */
    double dotsPerMm() const { return m_dotsPerMm; }
    QSize sizeHint() const override { return m_size; }

Q_SIGNALS:
    /** Ctrl + wheel: +1 zoom in, -1 zoom out. */
    void zoomStep(int direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    static constexpr int kGap = 12;
    const ReportPages& m_pages;
    int m_first = 1;
    int m_columns = 1;
    int m_rows = 1;
    double m_dotsPerMm = 1;
    QSize m_size;
};

} // namespace zolvar::preview::ui
