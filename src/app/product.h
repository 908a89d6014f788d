#pragma once

// The names the program shows about itself: in window titles, in "О программе" and in the
// question about an older installation.

#include <string>

namespace zolvar::app {

/** The product title (UTF-8) used in window titles and messages. */
inline const std::string kProductTitle = "Zolvar";
/** The version text, from the build. */
inline const std::string kVersion = ZOLVAR_VERSION;
/** The name of the older product whose data the start-up offers to take over. */
inline const std::string kOlderProductName = "Тавкер";

/** "Zolvar [V0.1.0]": the start window's title. */
inline std::string startWindowTitle() { return kProductTitle + " [V" + kVersion + "]"; }

/** The build date as dd.mm.yyyy ("12.12.2026"), whatever language the compiler used. */
std::string buildDate();
/** A compiler date ("Dec  2 2026") as dd.mm.yyyy ("02.12.2026"); a text of another form
 *  comes back unchanged. */
std::string buildDateFrom(const char* compilerDate);

} // namespace zolvar::app
