/*
 * Reads and writes the pricing settings of section "Other" through a platform::Profile. Real
 * values accept a decimal comma or a leading plus and are written back in the shortest round-trip
 * form. Each write of several keys goes through one Profile::Batch, so the keys are committed
 * together, and the batch's commit result is what the function returns.
 */
#include "goods/pricing_settings.h"

#include <charconv>

namespace zolvar::goods {

namespace {
constexpr std::string_view kOther = "Other";
}

double readRealSetting(const platform::Profile& profile, std::string_view section, std::string_view key,
                       double defaultValue)
{
    std::string text = profile.read(section, key);
    if (text.empty())
        return defaultValue;
    // A hand-edited file may use a decimal comma; read it as the point it stands for.
    for (char& c : text) {
        if (c == ',')
            c = '.';
    }
    std::string_view s = text;
    // from_chars does not accept a leading '+', so it is dropped here; text that does not start
    // with a number (leading blanks included) reads 0, not the default.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double value = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec != std::errc())
        return 0;
    return value;
}

std::string settingText(double value)
{
    char buf[64];
    // to_chars with no format argument gives the shortest text that reads back as the same double,
    // and 64 characters hold any such text.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

char readValutLetter(const platform::Profile& profile, const PricingDefaults& defaults)
{
    const std::string v = profile.read(kOther, "Valut", defaults.valut);
    // A value present but empty falls back to the default's first letter, or to a blank when the
    // default is empty too.
    if (v.empty())
        return defaults.valut.empty() ? ' ' : defaults.valut.front();
    return v.front();
}

void readFactors(const platform::Profile& profile, GoodsContext& ctx, const PricingDefaults& defaults)
{
    ctx.CTorg = readRealSetting(profile, kOther, "CTORG", defaults.ctorg);
    ctx.COpt = readRealSetting(profile, kOther, "COPT", defaults.copt);
    ctx.Round = readRealSetting(profile, kOther, "ROUND", defaults.round);
}

bool writeFactors(platform::Profile& profile, const GoodsContext& ctx)
{
    platform::Profile::Batch batch(profile);
    profile.write(kOther, "CTORG", settingText(ctx.CTorg));
    profile.write(kOther, "COPT", settingText(ctx.COpt));
    profile.write(kOther, "ROUND", settingText(ctx.Round));
    return batch.commit();
}

bool writePricingSettings(platform::Profile& profile, const GoodsContext& ctx)
{
    platform::Profile::Batch batch(profile);
    profile.write(kOther, "Valut", ctx.Valut.view());
    profile.write(kOther, "CTORG", settingText(ctx.CTorg));
    profile.write(kOther, "COPT", settingText(ctx.COpt));
    profile.write(kOther, "ROUND", settingText(ctx.Round));
    return batch.commit();
}

bool readPriceOpt(const platform::Profile& profile)
{
    return profile.readInt(kOther, "PRICE_OPT", 1) != 0;
}

} // namespace zolvar::goods
