/*
 * Moves the working context between the "Other" section of the settings file and memory.
 * readContextSettings fills the context, using defaults for absent keys, then clamps the printing
 * geometry and rebuilds the number pictures. writeContextSettings stores everything but Language
 * in one batch, and writeLanguage stores Language alone. The pictures depend on the precision
 * fields, so rebuildPictures must follow any change to them.
 */
#include "app/app_settings.h"

#include "platform/codepage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zolvar::app {

using platform::cp1251::operator""_cp;

namespace {

constexpr const char* kOther = "Other";

// Decimal text the way the settings file holds it: leading number only, 0 for junk.
double readReal(const platform::Profile& profile, const char* key, double defaultValue)
{
    // The empty default makes an absent key and an empty value both fall back to defaultValue; any
    // other text goes to strtod, so "18.5%" reads as 18.5.
    const std::string text = profile.read(kOther, key, "");
    if (text.empty())
        return defaultValue;
    return std::strtod(text.c_str(), nullptr);
}

int readInt(const platform::Profile& profile, const char* key, int defaultValue)
{
    return static_cast<int>(profile.readInt(kOther, key, defaultValue));
}

} // namespace

void WorkingContext::rebuildPictures()
{
    pricePicture = numberPicture(prcA, prcB);
    quantityPicture = numberPicture(clcA, clcB);
}

std::string baseCurrencyOrDefault(std::string name)
{
    return name.empty() ? "Руб."_cp : name;
}

std::string settingsNumber(double value)
{
    char buf[64];
    // Up to ten significant digits with no trailing zeros: 18 gives "18", 18.5 gives "18.5", and
    // 1.0/3 gives "0.3333333333".
    std::snprintf(buf, sizeof buf, "%.10g", value);
    return buf;
}

void readContextSettings(const platform::Profile& profile, WorkingContext& ctx)
{
    ctx.device = profile.read(kOther, "DEV", "A:\\");
    ctx.xpos = readInt(profile, "Xpos", 5);
    ctx.ypos = readInt(profile, "Ypos", 5);
    ctx.width = readInt(profile, "Width", 190);
    ctx.height = readInt(profile, "Height", 270);
    ctx.nds = readReal(profile, "NDS", 18);
    ctx.priceOpt = readInt(profile, "PRICE_OPT", 1);
    ctx.prcA = readInt(profile, "PRC_A", 12);
    ctx.prcB = readInt(profile, "PRC_B", 2);
    ctx.clcA = readInt(profile, "CLC_A", 10);
    ctx.clcB = readInt(profile, "CLC_B", 2);
    // The same default is already passed to read, but the wrapper also replaces a key that is
    // present with an empty value.
    ctx.baseCurrencyName = baseCurrencyOrDefault(profile.read(kOther, "BASE_VNAME", "Руб."_cp));
    ctx.otherTemplates = readInt(profile, "OTHERTEMPL", 0) == 1;
    ctx.language = readInt(profile, "Language", 1);
    // Clamping runs after every geometry key is read and before the pictures are built, so a file
    // value of Xpos 60 ends as 5 and Width 80 ends as 190.
    correctGeometry(ctx);
    ctx.rebuildPictures();
}

void correctGeometry(WorkingContext& ctx)
{
    if (ctx.xpos > 50)
        ctx.xpos = 5;
    if (ctx.ypos > 50)
        ctx.ypos = 5;
    if (ctx.width < 100)
        ctx.width = 190;
    if (ctx.height < 100)
        ctx.height = 270;
}

void setNormalValues(WorkingContext& ctx)
{
    ctx.xpos = 5;
    ctx.ypos = 5;
    ctx.height = 270;
    ctx.width = 190;
    // Precision, device, currency name and flags are left as they are.
    ctx.nds = 18;
}

bool writeContextSettings(platform::Profile& profile, const WorkingContext& ctx)
{
    platform::Profile::Batch batch(profile);
    bool ok = true;
    // Each write stands on the left of &&, so it runs even after an earlier one failed; ok only
    // records whether any failed, and the commit result is combined with it at the end.
    ok = profile.writeInt(kOther, "Xpos", ctx.xpos) && ok;
    ok = profile.writeInt(kOther, "Ypos", ctx.ypos) && ok;
    ok = profile.writeInt(kOther, "Width", ctx.width) && ok;
    ok = profile.writeInt(kOther, "Height", ctx.height) && ok;
    ok = profile.write(kOther, "NDS", settingsNumber(ctx.nds)) && ok;
    ok = profile.writeInt(kOther, "PRICE_OPT", ctx.priceOpt) && ok;
    ok = profile.writeInt(kOther, "PRC_A", ctx.prcA) && ok;
    ok = profile.writeInt(kOther, "PRC_B", ctx.prcB) && ok;
    ok = profile.writeInt(kOther, "CLC_A", ctx.clcA) && ok;
    ok = profile.writeInt(kOther, "CLC_B", ctx.clcB) && ok;
    ok = profile.write(kOther, "DEV", ctx.device) && ok;
    ok = profile.write(kOther, "BASE_VNAME", ctx.baseCurrencyName) && ok;
    ok = profile.writeInt(kOther, "OTHERTEMPL", ctx.otherTemplates ? 1 : 0) && ok;
    return batch.commit() && ok;
}

bool writeLanguage(platform::Profile& profile, int language)
{
    return profile.writeInt(kOther, "Language", language);
}

} // namespace zolvar::app
