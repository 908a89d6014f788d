#pragma once

// The settings-file keys of the working context: read at start, written when the main window
// closes, and the printing geometry limits that protect the printouts from values that would
// put the text off the page.

#include "app/working_context.h"
#include "platform/profile.h"

namespace zolvar::app {

/** Read "Other": DEV, Xpos, Ypos, Width, Height, NDS, PRICE_OPT, PRC_A, PRC_B, CLC_A, CLC_B,
 *  BASE_VNAME, OTHERTEMPL, then Language; corrects the geometry and rebuilds the pictures. */
void readContextSettings(const platform::Profile& profile, WorkingContext& ctx);

/** Margins above 50 become 5, a width below 100 becomes 190, a length below 100 becomes 270. */
void correctGeometry(WorkingContext& ctx);

/** "установить нормальные": left 5, top 5, length 270, width 190, VAT 18. */
void setNormalValues(WorkingContext& ctx);

/** Write what the main window writes when it closes (geometry, VAT, PRICE_OPT, precision,
 *  device, base currency name, other-templates flag). False when the file was not written. */
bool writeContextSettings(platform::Profile& profile, const WorkingContext& ctx);

/** "Other"/"Language" alone: the firm form stores it at once. */
bool writeLanguage(platform::Profile& profile, int language);

/** An empty currency name is shown and used as "Руб." (Windows-1251 in, out). */
std::string baseCurrencyOrDefault(std::string name);

/** A number as the settings file holds it: "18", "18.5". */
std::string settingsNumber(double value);

} // namespace zolvar::app
