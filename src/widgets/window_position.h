#pragma once

// Saved window positions: one section of the settings file per window with "XPosit",
// "YPosit", "Width", "Height" and "Maximize" ("Yes"/"No").

#include "platform/profile.h"

#include <string_view>

class QWidget;

namespace zolvar::widgets {

/**
 * Place a window as it was saved. The position is applied only when both "XPosit" and
 * "YPosit" are non-zero; the size only for a resizable window and only when both "Width" and
 * "Height" are non-zero; "Maximize" = "Yes" maximises it. Call before the window is shown.
 */
void restoreWindowPosition(QWidget& window, const platform::Profile& profile, std::string_view section,
                           bool resizable);

/** Write the window's position and size (of its normal state when maximised) and whether it
 *  is maximised. False when the settings file could not be written. */
bool saveWindowPosition(const QWidget& window, platform::Profile& profile, std::string_view section);

} // namespace zolvar::widgets
