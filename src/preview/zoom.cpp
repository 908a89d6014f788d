/*
 * Walks the preview's zoom steps in kZooms order and maps each step to its drop-list text and
 * scale factor.
 */
#include "preview/zoom.h"

#include <algorithm>

namespace zolvar::preview {

namespace {
std::size_t indexOf(Zoom z)
{
    // Every enumerator is listed in kZooms, so a valid Zoom is always found.
    return static_cast<std::size_t>(std::find(kZooms.begin(), kZooms.end(), z) - kZooms.begin());
}
} // namespace

// std::min keeps the last step, so zoomIn(P300) stays P300.
Zoom zoomIn(Zoom z) { return kZooms[std::min(indexOf(z) + 1, kZooms.size() - 1)]; }

Zoom zoomOut(Zoom z)
{
    const std::size_t i = indexOf(z);
    // Indices 0 and 1 give None, which also stops i - 1 from wrapping below zero for None.
    return i <= 1 ? Zoom::None : kZooms[i - 1];
}

QString zoomText(Zoom z)
{
    switch (z) {
    case Zoom::None:
        return QStringLiteral("Без масштабирования");
    case Zoom::PageWidth:
        return QStringLiteral("Ширина страницы");
    case Zoom::P50:
        return QStringLiteral("50%");
    case Zoom::P75:
        return QStringLiteral("75%");
    case Zoom::P100:
        return QStringLiteral("100%");
    case Zoom::P150:
        return QStringLiteral("150%");
    case Zoom::P200:
        return QStringLiteral("200%");
    case Zoom::P300:
        return QStringLiteral("300%");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

double zoomFactor(Zoom z)
{
    switch (z) {
    case Zoom::P50:
        return 0.5;
    case Zoom::P75:
        return 0.75;
    case Zoom::P100:
        return 1.0;
    case Zoom::P150:
        return 1.5;
    case Zoom::P200:
        return 2.0;
    case Zoom::P300:
        return 3.0;
    default:
        // None and PageWidth end up here with 0, since their scale depends on the window size.
        return 0;
    }
}

} // namespace zolvar::preview
