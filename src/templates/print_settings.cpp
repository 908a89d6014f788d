/*
 * Builds the PrintContext a template run uses from three sources in the store: section "Other" of
 * the settings file, with defaults and range corrections; the first FIRMA record; and the store's
 * template set, resolved to a folder. The working date takes today's day and month and places them
 * in the store's year.
 */
#include "templates/print_settings.h"

#include "platform/codepage.h"
#include "platform/hostpath.h"
#include "platform/isam/isam_error.h"
#include "platform/profile.h"
#include "runtime/date.h"
#include "store/data_store.h"

#include <cstdlib>

namespace zolvar::templates {

PrintContext printContextFromStore(store::DataStore& s)
{
    PrintContext ctx;
    platform::Profile& p = s.profile();
    ctx.language = languageFromSetting(static_cast<int>(p.readInt("Other", "Language", 1)));
    ctx.defaultVat = std::strtod(p.read("Other", "NDS", "18").c_str(), nullptr);
    const auto pictureOf = [&p](const char* total, long totalDefault, const char* places,
                                long placesDefault) {
        // With the defaults this gives "@n-_12.2" for prices and "@n-_10.2" for quantities.
        return "@n-_" + std::to_string(p.readInt("Other", total, totalDefault)) + "." +
               std::to_string(p.readInt("Other", places, placesDefault));
    };
    ctx.pricePicture = pictureOf("PRC_A", 12, "PRC_B", 2);
    ctx.quantityPicture = pictureOf("CLC_A", 10, "CLC_B", 2);
    ctx.baseCurrency = p.read("Other", "BASE_VNAME", platform::cp1251::fromUtf8("Руб."));
    const auto margin = [&p](const char* key) {
        const long v = p.readInt("Other", key, 5);
        // A margin above 50 falls back to 5, so Xpos=60 gives 5; smaller values, including zero
        // and negatives, are kept as read.
        return static_cast<int>(v > 50 ? 5 : v);
    };
    ctx.xpos = margin("Xpos");
    ctx.ypos = margin("Ypos");
    const long width = p.readInt("Other", "Width", 190);
    const long height = p.readInt("Other", "Height", 270);
    // A value below 100 takes the default instead, so Width=80 gives 190.
    ctx.width = static_cast<int>(width < 100 ? 190 : width);
    ctx.height = static_cast<int>(height < 100 ? 270 : height);

    ctx.workYear = s.year();
    const runtime::Ymd now = runtime::splitDate(runtime::today());
    ctx.workDate = runtime::makeDate(s.year(), now.month, now.day);
    if (ctx.workDate == 0) // 29 February in a year without one
        ctx.workDate = runtime::makeDate(s.year(), now.month, now.day - 1);
    ctx.kasNumber = 1;

    auto& firm = s.open<store::FIRMA>();
    // Positions before the first record so that next() reads the first one; if that read fails,
    // the buffer is cleared and the cleared record is what gets copied.
    firm.file().setBefore(-1);
    if (firm.file().next(firm.buffer()) != platform::isam::NoError)
        firm.clearBuffer();
    ctx.firm = firm.rec();
    ctx.courierNew = ctx.firm.STRINGV8[5] == '1';
    ctx.bold = ctx.firm.STRINGV8[6] == '1';

    const auto dir = s.paths().resolve(s.templateSet());
    // When the template set does not resolve, the folder is taken as the set's name under the
    // working directory.
    ctx.templateDir = dir ? *dir : s.workDir() / s.templateSet();
    ctx.profilePath = defaultProfilePath(s.workDir());
    return ctx;
}

} // namespace zolvar::templates
