#pragma once

// The working context a template run reads: everything the program keeps for the whole
// session (working date, current account, language, printing preferences, pictures, firm
// record) and the template list entry chosen for printing. Passed by value into each run,
// never reached as a global.

#include "store/catalogue.h"
#include "templates/words.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zolvar::templates {

struct PrintContext {
    /** Host path of the template set folder ("<workdir>/TEMPLATE" or ".../TEMPLAT1"). */
    std::filesystem::path templateDir;
    /** Host path of the profile file whose section "Template" names extra placeholders
     *  (see defaultProfilePath()); an empty path or a missing file means no extra names. */
    std::filesystem::path profilePath;

    std::int32_t workDate = 0;  ///< GLO:date, the working date (day number)
    int workYear = 0;           ///< the working year; 0 takes the working date's year
    std::int32_t kasNumber = 0; ///< GLO:KASNUMBER, the current account
    Language language = Language::Russian;

    bool courierNew = false; ///< firm preference: print documents in Courier New
    bool bold = false;       ///< firm preference: bold document font
    std::string quantityPicture = "@n-_10.2";
    std::string pricePicture = "@n-_12.2";
    std::string baseCurrency; ///< "BASE_VNAME", Windows-1251; empty gives "Руб."
    double defaultVat = 18;   ///< VAT rate of a line whose VAT letter is not in NDS

    int fontNumber = 0;     ///< TEM1:FONTNUMBER of the chosen template, 0 = 8 points
    bool landscape = false; ///< TEM1:ALBUM of the chosen template
    int xpos = 5, ypos = 5, width = 190, height = 270; ///< "Other" print geometry, millimetres

    bool clientMonth = false; ///< sales list: print all goods of the month for the buyer

    store::FIRMA firm; ///< the firm's requisites

    /** "@ДАТА" and "@ВРЕМЯ": today and now unless set (tests fix them). */
    std::int32_t today = 0;
    std::int32_t timeNow = -1;
};

/** The profile file for extra placeholder names in a working directory: "TEMPLATE.INI". */
std::filesystem::path defaultProfilePath(const std::filesystem::path& workDir);

} // namespace zolvar::templates
