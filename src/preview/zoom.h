#pragma once

// The zoom steps of the preview, in the order zooming in walks them.

#include <QString>

#include <array>

namespace zolvar::preview {

enum class Zoom {
    None,      ///< "Без масштабирования": the pages shown fit the window whole
    PageWidth, ///< "Ширина страницы": the pages shown fit the window's width
    P50,
    P75,
    P100, ///< the sheet at its real size on the screen
    P150,
    P200,
    P300,
};

inline constexpr std::array<Zoom, 8> kZooms = {Zoom::None, Zoom::PageWidth, Zoom::P50,  Zoom::P75,
                                               Zoom::P100, Zoom::P150,      Zoom::P200, Zoom::P300};

/** One step in: None → PageWidth → 50% → ... → 300%, which stays. */
Zoom zoomIn(Zoom z);
/** One step out: 300% → ... → 50% → PageWidth → None; PageWidth and None both give None. */
Zoom zoomOut(Zoom z);

/** The entry of the zoom drop list: "Без масштабирования", "Ширина страницы", "50%", ... */
QString zoomText(Zoom z);

/** The factor of a percentage step (1.0 for 100%); 0 for the two fitted zooms. */
double zoomFactor(Zoom z);

} // namespace zolvar::preview
