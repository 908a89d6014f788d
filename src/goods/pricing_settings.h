#pragma once

// The pricing settings kept in ZOLVAR.INI, section "Other": "Valut" (currency letter),
// "CTORG" (trade markup factor), "COPT" (wholesale factor) and "ROUND" (rounding step). The
// settings window and the goods card read them with different defaults, which is why the
// defaults are a parameter.

#include "goods/goods_context.h"
#include "platform/profile.h"

#include <string>
#include <string_view>

namespace zolvar::goods {

struct PricingDefaults {
    std::string_view valut;
    double ctorg;
    double copt;
    double round;
};

/** Defaults of the pricing settings window "Выбор валюты, торг.надбавки и опт.скидки". */
inline constexpr PricingDefaults kSettingsWindowDefaults{"$", 1.6, 1.4, 0.1};
/** Defaults of the goods card form. */
inline constexpr PricingDefaults kCardFormDefaults{"$", 1.8, 1.3, 0.1};

/** A real setting: the default when the key is missing or empty; otherwise the number the
 *  text starts with ("1.8", "2,5" reads 2.5, "abc" reads 0, as profile numbers read). */
double readRealSetting(const platform::Profile& profile, std::string_view section, std::string_view key,
                       double defaultValue);

/** A number as the settings file keeps it: the shortest text that reads back as the same
 *  double ("1.8", "0.1", "1.2345"). */
std::string settingText(double value);

/** The letter of the purchase currency from "Valut" (first character; the default's when the
 *  key is missing or empty). */
char readValutLetter(const platform::Profile& profile, const PricingDefaults& defaults);

/** Read CTORG, COPT and ROUND into the context. */
void readFactors(const platform::Profile& profile, GoodsContext& ctx, const PricingDefaults& defaults);

/** Write CTORG, COPT and ROUND from the context. False when the file could not be written. */
bool writeFactors(platform::Profile& profile, const GoodsContext& ctx);

/** Write Valut, CTORG, COPT and ROUND (the settings window's "Выход"). */
bool writePricingSettings(platform::Profile& profile, const GoodsContext& ctx);

/** "Other"/"PRICE_OPT" (default 1): print the wholesale price in the price list. */
bool readPriceOpt(const platform::Profile& profile);

} // namespace zolvar::goods
