// The placeholder catalogue: every name a template may use, what it shows and in which form.
// Names are compared exactly (letter case matters: "@-датад" is the short date). A name the
// catalogue does not know is looked up in section "Template" of the profile file.

#include "templates/template_run.h"

#include "platform/codepage.h"
#include "runtime/date.h"
#include "runtime/picture.h"
#include "runtime/rounding.h"
#include "runtime/vat.h"
#include "templates/words.h"

#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>

namespace zolvar::templates {

namespace {

using platform::cp1251::fromUtf8;
using runtime::Amount;
using runtime::includedVat;
using runtime::withoutVat;

// Returns the compiled number picture for a picture code, compiling it only on first use. A code
// that does not compile, or that compiles to a picture other than a number, is replaced by the
// fallback picture. The fallback is then cached under the original code, so a bad code is not
// compiled again on later calls.
const runtime::Picture& picture(std::string_view code, std::string_view fallback = "n-_15.2")
{
    // The map uses std::less<> so that find() accepts the string_view directly, without building a
    // std::string on each hit. Nodes of a std::map do not move when later codes are added, so
    // references handed out earlier stay valid.
    static std::map<std::string, runtime::Picture, std::less<>> cache;
    // Cache hit: the picture, or its fallback, stored the first time this code was seen.
    if (const auto it = cache.find(code); it != cache.end())
        return it->second;
    // compile() signals failure with an empty optional rather than by throwing, which is what lets
    // the next line substitute the fallback.
    std::optional<runtime::Picture> p = runtime::Picture::compile(code);
    // A date or time picture is also rejected here, because number fields must be formatted as
    // figures.
    if (!p || p->kind() != runtime::Picture::Kind::Number)
        p = runtime::Picture(fallback);
    // emplace inserts the new picture and returns an iterator to it, so the caller gets the stored
    // copy rather than the local optional that dies on return.
    return cache.emplace(std::string(code), *p).first->second;
}

/** A number: "@" and the formatted figure, placed right-aligned. */
/** A number already formatted: "@" in front marks it for right alignment. */
FieldValue numberText(const std::string& figure)
{
    // The leading "@" is the mark fillPlaceholders uses to place the value right-aligned. The "@"
    // itself is not printed; its position becomes a blank.
    std::string text(1, '@');
    text += figure;
    // nameEcho stays false because the value comes from the catalogue, not from an unknown name.
    return {std::move(text), false};
}

// Formats a figure with a picture code taken from the catalogue or the context. For example,
// 1234.5 with "n-_15.2" gives whatever the picture yields, marked with "@" in front.
FieldValue number(double value, std::string_view code)
{
    // picture() never hands back an unusable picture: if the code fails to compile, the fallback
    // "n-_15.2" is used.
    return numberText(picture(code).format(value));
}

// Overload for exact amounts, such as totals and results of the VAT functions. These are converted
// back to a real only for formatting.
FieldValue number(const Amount& value, std::string_view code)
{
    // Formatting goes through the double overload, so every number field shares the picture cache.
    return number(value.toReal(), code);
}

/** A stored REAL as an exact amount. */
Amount exact(double stored)
{
    // Stored REAL fields go through Amount before VAT arithmetic or subtraction, so that those
    // calculations work on exact amounts.
    return Amount::fromReal(stored);
}

// A text value is passed through runtime::clip before placing; fillPlaceholders then left-aligns
// it and cuts it to the field width.
FieldValue text(std::string_view s)
{
    // The copy is needed because FieldValue owns its text, while the clipped view points into the
    // record or into a temporary.
    return {std::string(runtime::clip(s)), false};
}

// Keeps the value exactly as given, including trailing blanks. Fields such as the two-digit day
// ("05 ") rely on their blank being kept.
FieldValue textRaw(std::string_view s)
{
    return {std::string(s), false};
}

// Formats a day number (or a clock value for "t1") with a date or time picture. Unlike picture(),
// there is no check on the kind of picture and no fallback.
std::string formatDate(std::int32_t date, std::string_view code)
{
    // This cache is separate from the number cache because these codes are date and time pictures,
    // which picture() would reject.
    static std::map<std::string, runtime::Picture, std::less<>> cache;
    // The lookup with a string_view key is heterogeneous, like the one in picture().
    auto it = cache.find(code);
    if (it == cache.end())
        it = cache.emplace(std::string(code), runtime::Picture(code)).first;
    // Picture::format takes a double, so the day number is widened to double before formatting.
    return it->second.format(static_cast<double>(date));
}

// The day or month as a two-digit figure, used by the "Ч" and "М" names.
std::string twoDigits(int n)
{
    return runtime::formatPicture(n, "n02");
}

// Catalogue literals in this source are UTF-8, while field values are Windows-1251 bytes, one per
// character. Fixed texts such as "Штук" must therefore be converted before they are placed.
std::string cp(const char* utf8)
{
    return fromUtf8(utf8);
}

} // namespace

// Looks the name up among the catalogue entries, then tries the continuation rule, then the
// profile. If none of these gives a value, the name itself is returned with nameEcho set. The
// tables are static, built on the first call and shared by every run. Each handler receives the
// run, so one table serves all runs. Several handlers write to m_t (DateArg, MonthArg, PackFactor,
// PerPack) or move m_goods and m_clients, so calling them has side effects beyond returning a
// value.
FieldValue TemplateRun::PlaceholderValue(std::string_view name)
{
    using Handler = std::function<FieldValue(TemplateRun&)>;
    // Each entry groups synonyms: every name listed in `names` maps to the same handler.
    struct Entry {
        std::vector<const char*> names;
        Handler value;
    };

    // Helpers shared by several names.
    static const auto salesRate = [](TemplateRun& r) { return r.vatRateOf(r.m_salesLines.rec().UNIT); };
    // The VAT rate of the current receipt line, as vatRateOf derives it from that line's UNIT
    // field. The sales twin above does the same for the current sales line.
    static const auto receiptRate = [](TemplateRun& r) { return r.vatRateOf(r.m_receiptLines.rec().UNIT); };
    // Besides the text, this records the date in m_t.DateArg. A date on the 5th gives "05 " with
    // its trailing blank kept.
    static const auto day = [](TemplateRun& r, std::int32_t date) {
        r.m_t.DateArg = date;
        return textRaw(twoDigits(runtime::dayOf(date)) + " ");
    };
    // The month number is kept in m_t.MonthArg and printed as two digits plus a blank. A date in
    // March gives "03 ".
    static const auto month = [](TemplateRun& r, std::int32_t date) {
        r.m_t.MonthArg = runtime::monthOf(date);
        return textRaw(twoDigits(r.m_t.MonthArg) + " ");
    };
    // Also records the month in m_t.MonthArg, then prints the month's name from MonthName.
    static const auto monthName = [](TemplateRun& r, std::int32_t date) {
        r.m_t.MonthArg = runtime::monthOf(date);
        return text(MonthName(r.m_t.MonthArg));
    };
    // Records the full date in m_t.DateArg and prints it spelled out by DateInWords.
    static const auto dateWords = [](TemplateRun& r, std::int32_t date) {
        r.m_t.DateArg = date;
        return text(DateInWords(date));
    };
    // An amount in words shows what fits the field and leaves the rest for the continuation
    // fields of its buffer.
    static const auto inWords = [](TemplateRun& r, double amount, std::string& buffer) {
        // The amount is spelled out in full once, using the run's language. The `true` argument is
        // passed to AmountInWords in the same way by all three callers of this helper.
        const std::string words = AmountInWords(amount, true, r.m_ctx.language);
        // FieldWidth is the width of the field being filled, which fillPlaceholders sets in the
        // totals before calling.
        const std::size_t width = static_cast<std::size_t>(r.m_t.FieldWidth);
        // Whatever does not fit goes to the buffer for the continuation fields. With 50 characters
        // of words and a 30-wide field, the last 20 characters wait in the buffer. If the words
        // fit, the buffer is emptied, so a continuation field left from an earlier document prints
        // blank.
        buffer = words.size() > width ? words.substr(width) : std::string();
        // Shows at most one field's width. The text is kept raw because a cut may end inside a
        // word, next to a blank that belongs there.
        return textRaw(words.substr(0, std::min(width, words.size())));
    };
    // Takes the next field's worth of text from a buffer filled by inWords.
    static const auto continued = [](TemplateRun& r, std::string& buffer) {
        const std::size_t width = static_cast<std::size_t>(r.m_t.FieldWidth);
        // With 20 characters waiting and a 12-wide field, this shows 12.
        const std::string shown = buffer.substr(0, std::min(width, buffer.size()));
        // With 20 waiting and a 12-wide field, 8 characters stay for the next continuation field.
        // The call after that empties the buffer, and any later one shows nothing.
        buffer = buffer.size() > width ? buffer.substr(width) : std::string();
        return textRaw(shown);
    };
    // Counts how many packs a quantity makes. The pack size is stored in hundredths: a CALC_UNIT
    // of 250 means 2.5, so a quantity of 10 gives 4.
    static const auto pieces = [](TemplateRun& r, double qty, std::int16_t calcUnit) {
        double pack = calcUnit / 100.0;
        // A pack size of zero becomes 0.01 so the division cannot be by zero. A quantity of 3 then
        // gives 300.
        if (pack == 0)
            pack = 0.01;
        // The result is also kept in m_t.PackFactor.
        r.m_t.PackFactor = qty / pack;
        return number(r.m_t.PackFactor, "n-_12.1");
    };
    static const auto perPack = [](TemplateRun& r, std::int16_t calcUnit) {
        // The same hundredths scaling as in pieces: 250 becomes 2.5. It is kept in m_t.PerPack and
        // printed with no decimals.
        r.m_t.PerPack = calcUnit / 100.0;
        return number(r.m_t.PerPack, "n-_5.0");
    };
    // The unit name: the first five of its six stored bytes. A blank unit prints as "Штук".
    static const auto units = [](const runtime::FixedString<6>& unit) {
        const std::string first5(unit.raw().substr(0, 5));
        // The test clips first, so a unit made only of blanks counts as empty.
        return runtime::clip(first5).empty() ? text(cp("Штук")) : textRaw(first5);
    };
    // The quantity and price pictures come from the context, which defaults to "@n-_10.2" and
    // "@n-_12.2". A code picture() cannot compile as a number falls back to "n-_15.2".
    static const auto qtyPic = [](TemplateRun& r) -> std::string_view { return r.m_ctx.quantityPicture; };
    static const auto pricePic = [](TemplateRun& r) -> std::string_view { return r.m_ctx.pricePicture; };

    // The catalogue in its fixed order; names joined in one entry are synonyms.
    static const std::vector<Entry> entries = {
        // Dates and numbers of the document.
        {{"@-ДАТАД"}, [](TemplateRun& r) { return text(formatDate(r.m_sales.rec().DATE, "d6")); }},
        {{"@-датад"}, [](TemplateRun& r) { return text(formatDate(r.m_sales.rec().DATE, "d5")); }},
        {{"@-ДАТАО"}, [](TemplateRun& r) { return text(formatDate(r.m_sales.rec().DATE_RET, "d6")); }},
        {{"@-датао"}, [](TemplateRun& r) { return text(formatDate(r.m_sales.rec().DATE_RET, "d5")); }},
        {{"@+ДАТАД"}, [](TemplateRun& r) { return text(formatDate(r.m_receipts.rec().DATE, "d6")); }},
        {{"@+датад"}, [](TemplateRun& r) { return text(formatDate(r.m_receipts.rec().DATE, "d5")); }},
        {{"@+ДАТАО"}, [](TemplateRun& r) { return text(formatDate(r.m_receipts.rec().DATE_RET, "d6")); }},
        {{"@+датао"}, [](TemplateRun& r) { return text(formatDate(r.m_receipts.rec().DATE_RET, "d5")); }},
        {{"@$ДАТАД"}, [](TemplateRun& r) { return text(formatDate(r.m_kassa.rec().DATE, "d06.")); }},
        {{"@$ДАТАО"}, [](TemplateRun& r) { return text(formatDate(r.m_kassa.rec().DATE_RET, "d06.")); }},
        {{"@-ДАТАД_СТРОКА"}, [](TemplateRun& r) { return dateWords(r, r.m_sales.rec().DATE); }},
        {{"@+ДАТАД_СТРОКА"}, [](TemplateRun& r) { return dateWords(r, r.m_receipts.rec().DATE); }},
        {{"@$ДАТАД_СТРОКА"}, [](TemplateRun& r) { return dateWords(r, r.m_kassa.rec().DATE); }},
        {{"@-Ч"}, [](TemplateRun& r) { return day(r, r.m_sales.rec().DATE); }},
        {{"@+Ч"}, [](TemplateRun& r) { return day(r, r.m_receipts.rec().DATE); }},
        {{"@$Ч"}, [](TemplateRun& r) { return day(r, r.m_kassa.rec().DATE); }},
        {{"@-М"}, [](TemplateRun& r) { return month(r, r.m_sales.rec().DATE); }},
        {{"@+М"}, [](TemplateRun& r) { return month(r, r.m_receipts.rec().DATE); }},
        {{"@$М"}, [](TemplateRun& r) { return month(r, r.m_kassa.rec().DATE); }},
        {{"@-МЕСЯЦ"}, [](TemplateRun& r) { return monthName(r, r.m_sales.rec().DATE); }},
        {{"@+МЕСЯЦ"}, [](TemplateRun& r) { return monthName(r, r.m_receipts.rec().DATE); }},
        {{"@$МЕСЯЦ"}, [](TemplateRun& r) { return monthName(r, r.m_kassa.rec().DATE); }},
        {{"@-Г"}, [](TemplateRun& r) { return textRaw(runtime::formatPicture(runtime::yearOf(r.m_sales.rec().DATE), "n04")); }},
        {{"@+Г"}, [](TemplateRun& r) { return textRaw(runtime::formatPicture(runtime::yearOf(r.m_receipts.rec().DATE), "n04")); }},
        {{"@$Г"}, [](TemplateRun& r) { return textRaw(runtime::formatPicture(runtime::yearOf(r.m_kassa.rec().DATE), "n04") + " "); }},
        {{"@-Н_ДОК", "@-НД"}, [](TemplateRun& r) { return textRaw(r.m_sales.rec().DOCNUMBER.raw().substr(0, 6)); }},
        {{"@+Н_ДОК", "@+НД"}, [](TemplateRun& r) { return textRaw(r.m_receipts.rec().DOCNUMBER.raw().substr(0, 6)); }},
        {{"@$Н_ДОК"}, [](TemplateRun& r) { return textRaw(r.m_kassa.rec().NUMBER.raw().substr(0, 6)); }},
        {{"@ДАТА"}, [](TemplateRun& r) { return text(formatDate(r.m_ctx.today ? r.m_ctx.today : runtime::today(), "d6")); }},
        {{"@ВРЕМЯ"}, [](TemplateRun& r) { return text(formatDate(r.m_ctx.timeNow >= 0 ? r.m_ctx.timeNow : runtime::clockNow(), "t1")); }},
        {{"@С"}, [](TemplateRun& r) { return number(r.m_t.LineCount, "n_5.0B"); }},

        // Document sums and totals.
        {{"@-СУММА"}, [](TemplateRun& r) { return number(r.m_t.DocSum, "n-_15.2"); }},
        {{"@+СУММА"}, [](TemplateRun& r) { return number(r.m_receipts.rec().SUMMA, "n-_15.2"); }},
        {{"@-СУММАО"}, [](TemplateRun& r) { return number(r.m_sales.rec().SUMMA1, "n-_15.2"); }},
        {{"@-СУММАН", "@+СУММАН", "@-СНД1", "@+СНД1"}, [](TemplateRun& r) { return number(r.m_t.SumNet, "n-_15.2"); }},
        {{"@-СУММА-", "@+СУММА-"}, [](TemplateRun& r) { return number(r.m_t.SumNoVat, "n-_15.2"); }},
        {{"@-СУММА+", "@+СУММА+"}, [](TemplateRun& r) { return number(r.m_t.SumWithVat, "n-_15.2"); }},
        {{"@-СУММ1Н", "@+СУММ1Н", "@-СНДС", "@+СНДС"}, [](TemplateRun& r) { return number(r.m_t.SumVat, "n-_15.2"); }},
        {{"@-СУММ2Н", "@+СУММ2Н"}, [](TemplateRun& r) { return number(r.m_t.Net20, "n-_15.2"); }},
        {{"@-СУМ18Н", "@+СУМ18Н"}, [](TemplateRun& r) { return number(r.m_t.Net18, "n-_15.2B"); }},
        {{"@-СНД2", "@+СНД2"}, [](TemplateRun& r) { return number(r.m_t.Vat20, "n-_15.2"); }},
        {{"@-СН18", "@+СН18"}, [](TemplateRun& r) { return number(r.m_t.Vat18, "n-_15.2B"); }},
        {{"@-СУММ0Н", "@+СУММ0Н"}, [](TemplateRun& r) { return numberText(r.m_t.SumNoVat.toString()); }},
        {{"@-СУММАНП"}, [](TemplateRun& r) { return number(exact(r.m_sales.rec().SUMMA) - r.m_t.SumVat, "n-_15.2"); }},
        {{"@+СУММАНП"}, [](TemplateRun& r) { return number(exact(r.m_receipts.rec().SUMMA) - r.m_t.SumVat, "n-_15.2"); }},
        {{"@+СУММАР"}, [](TemplateRun& r) { return number(r.m_t.RetailSum, "n-_15.2"); }},
        {{"@-СУММА_ПРОПИСЬЮ"}, [](TemplateRun& r) { return inWords(r, r.m_t.DocSum.toReal(), r.m_continuation1); }},
        {{"@+СУММА_ПРОПИСЬЮ"}, [](TemplateRun& r) { return inWords(r, r.m_receipts.rec().SUMMA, r.m_continuation1); }},
        {{"@-СУММА+ПРОПИСЬЮ", "@+СУММА+ПРОПИСЬЮ"}, [](TemplateRun& r) { return continued(r, r.m_continuation1); }},
        {{"@-СУММАО_ПРОПИСЬЮ"}, [](TemplateRun& r) { return inWords(r, r.m_sales.rec().SUMMA1, r.m_continuation2); }},
        {{"@-СУММАО+ПРОПИСЬЮ"}, [](TemplateRun& r) { return continued(r, r.m_continuation2); }},
        {{"@-ВКПР"}, [](TemplateRun& r) { return text(AmountInWords(r.m_t.QtyOut.toReal(), false, r.m_ctx.language)); }},
        {{"@+ВКПР"}, [](TemplateRun& r) { return text(AmountInWords(r.m_t.QtyIn.toReal(), false, r.m_ctx.language)); }},
        {{"@ВПН"}, [](TemplateRun& r) { return text(AmountInWords(r.m_t.LineCount, false, r.m_ctx.language)); }},
        {{"@-ВК"}, [](TemplateRun& r) { return number(r.m_t.QtyOut, qtyPic(r)); }},
        {{"@+ВК"}, [](TemplateRun& r) { return number(r.m_t.QtyIn, qtyPic(r)); }},
        {{"@+ИСУММ", "@-ИСУММ", "@$-ИСУММ"}, [](TemplateRun& r) { return number(r.m_t.TotSum, "n-_15.2"); }},
        {{"@+ИСУММ-", "@-ИСУММ-"}, [](TemplateRun& r) { return number(r.m_t.TotNoVat, "n-_15.2"); }},
        {{"@+ИСУММ+", "@-ИСУММ+"}, [](TemplateRun& r) { return number(r.m_t.TotWithVat, "n-_15.2"); }},
        {{"@-ИСУММО"}, [](TemplateRun& r) { return number(r.m_t.TotPaid, "n-_15.2"); }},
        {{"@+ИНСП", "@-ИНСП"}, [](TemplateRun& r) { return number(r.m_t.TotSalesTax, "n-_15.2"); }},
        {{"@+ИСНД1", "@-ИСНД1"}, [](TemplateRun& r) { return number(r.m_t.TotVat10, "n-_15.2"); }},
        {{"@+ИСНД2", "@-ИСНД2"}, [](TemplateRun& r) { return number(r.m_t.TotVat20, "n-_15.2"); }},
        {{"@+ИСН18", "@-ИСН18"}, [](TemplateRun& r) { return number(r.m_t.TotVat18, "n-_15.2B"); }},
        {{"@+ИСУМ1Н", "@-ИСУМ1Н"}, [](TemplateRun& r) { return number(r.m_t.TotNet10, "n-_15.2"); }},
        {{"@+ИСУМ2Н", "@-ИСУМ2Н"}, [](TemplateRun& r) { return number(r.m_t.TotNet20, "n-_15.2"); }},
        {{"@+ИСУ18Н", "@-ИСУ18Н"}, [](TemplateRun& r) { return number(r.m_t.TotNet18, "n-_15.2B"); }},
        {{"@+ИСУММП", "@-ИСУММП"}, [](TemplateRun& r) { return number(r.m_t.TotSum2, "n-_15.2"); }},
        {{"@-ДОКУМЕНТ"}, [](TemplateRun& r) { return text(r.m_sales.rec().DOCUMENT.view()); }},
        {{"@+ДОКУМЕНТ"}, [](TemplateRun& r) { return text(r.m_receipts.rec().DOCUMENT.view()); }},
        {{"@-ПРИМЕЧАНИЕ"}, [](TemplateRun& r) { return text(r.m_sales.rec().DESCRIPTOR.view()); }},
        {{"@+ПРИМЕЧАНИЕ"}, [](TemplateRun& r) { return text(r.m_receipts.rec().DESCRIPTOR.view()); }},

        // Values of the current line.
        {{"@-ТОВАР"}, [](TemplateRun& r) { return text(r.m_salesLines.rec().NAME.view()); }},
        {{"@+ТОВАР"}, [](TemplateRun& r) { return text(r.m_receiptLines.rec().NAME.view()); }},
        {{"@-ГРУППА"}, [](TemplateRun& r) { return text(r.m_salesLines.rec().SKLAD.view()); }},
        {{"@+ГРУППА"}, [](TemplateRun& r) { return text(r.m_receiptLines.rec().SKLAD.view()); }},
        {{"@-К"}, [](TemplateRun& r) { return number(r.m_salesLines.rec().CALC, qtyPic(r)); }},
        {{"@+К"}, [](TemplateRun& r) { return number(r.m_receiptLines.rec().CALC, qtyPic(r)); }},
        {{"@-к"}, [](TemplateRun& r) { return number(r.m_salesLines.rec().CALC1, qtyPic(r)); }},
        {{"@+к"}, [](TemplateRun& r) { return number(r.m_receiptLines.rec().CALC1, qtyPic(r)); }},
        {{"@-Ш", "@-ШТ"}, [](TemplateRun& r) { return units(r.m_salesLines.rec().UNIT); }},
        {{"@+Ш", "@+ШТ"}, [](TemplateRun& r) { return units(r.m_receiptLines.rec().UNIT); }},
        {{"@-МС"},
         [](TemplateRun& r) {
             // The sales-line places field: "Мест" when the first stored character is a blank,
             // otherwise the first five stored bytes unclipped.
             const auto& u = r.m_salesLines.rec().UNIT1;
             return u[0] == ' ' ? text(cp("Мест")) : textRaw(u.raw().substr(0, 5));
         }},
        {{"@+МС"},
         [](TemplateRun& r) {
             // The receipt-line places field: the first five bytes, with "Мест" when those five
             // are all blanks.
             const std::string first5(r.m_receiptLines.rec().UNIT1.raw().substr(0, 5));
             return runtime::clip(first5).empty() ? text(cp("Мест")) : textRaw(first5);
         }},
        {{"@-КУ"}, [](TemplateRun& r) { return perPack(r, r.m_salesLines.rec().CALC_UNIT); }},
        {{"@+КУ"}, [](TemplateRun& r) { return perPack(r, r.m_receiptLines.rec().CALC_UNIT); }},
        {{"@-КМ"}, [](TemplateRun& r) { return pieces(r, r.m_salesLines.rec().CALC, r.m_salesLines.rec().CALC_UNIT); }},
        {{"@+КМ"}, [](TemplateRun& r) { return pieces(r, r.m_receiptLines.rec().CALC, r.m_receiptLines.rec().CALC_UNIT); }},
        {{"@-ЦЗ"}, [](TemplateRun& r) { return number(r.m_salesLines.rec().PRICE_IN, pricePic(r)); }},
        {{"@+ЦЗ"}, [](TemplateRun& r) { return number(r.m_receiptLines.rec().PRICE, pricePic(r)); }},
        {{"@-ЦЗН"}, [](TemplateRun& r) { return number(withoutVat(exact(r.m_salesLines.rec().PRICE_IN), salesRate(r)), pricePic(r)); }},
        {{"@+ЦЗН"}, [](TemplateRun& r) { return number(withoutVat(exact(r.m_receiptLines.rec().PRICE), receiptRate(r)), pricePic(r)); }},
        {{"@-ЦР"}, [](TemplateRun& r) { return number(r.m_salesLines.rec().PRICE_OUT, pricePic(r)); }},
        {{"@+ЦР"}, [](TemplateRun& r) { return number(r.m_receiptLines.rec().PRICE1, pricePic(r)); }},
        {{"@-ЦРН"}, [](TemplateRun& r) { return number(withoutVat(exact(r.m_salesLines.rec().PRICE_OUT), salesRate(r)), pricePic(r)); }},
        {{"@-ЦП"}, [](TemplateRun& r) { return number(r.m_salesLines.rec().PRICE, pricePic(r)); }},
        {{"@-ЦПН"}, [](TemplateRun& r) { return number(withoutVat(exact(r.m_salesLines.rec().PRICE), salesRate(r)), pricePic(r)); }},
        {{"@-СУММТ"}, [](TemplateRun& r) { return number(r.m_salesLines.rec().SUMMA, "n-_15.2"); }},
        {{"@+СУММТ"}, [](TemplateRun& r) { return number(r.m_receiptLines.rec().SUMMA, "n-_15.2"); }},
        {{"@-СУММТН"}, [](TemplateRun& r) { return number(withoutVat(exact(r.m_salesLines.rec().SUMMA), salesRate(r)), "n-_15.2"); }},
        {{"@+СУММТН"}, [](TemplateRun& r) { return number(withoutVat(exact(r.m_receiptLines.rec().SUMMA), receiptRate(r)), "n-_15.2"); }},
        {{"@-СТНДС"},
         [](TemplateRun& r) {
             // The VAT contained in the line sum at the line's own rate, computed on exact
             // amounts.
             return number(includedVat(exact(r.m_salesLines.rec().SUMMA), salesRate(r)), "n-_15.2");
         }},
        {{"@+СТНДС"},
         [](TemplateRun& r) {
             // The receipt-line counterpart, using the rate of the current receipt line.
             return number(includedVat(exact(r.m_receiptLines.rec().SUMMA), receiptRate(r)), "n-_15.2");
         }},
        {{"@+СУММР"}, [](TemplateRun& r) { return number(exact(r.m_receiptLines.rec().PRICE1).times(exact(r.m_receiptLines.rec().CALC)), "n-_15.2"); }},
        {{"@-СУММО"}, [](TemplateRun& r) { return number(r.m_salesLines.rec().SUMMA1, "n-_15.2"); }},
        {{"@-НДС"}, [](TemplateRun& r) { return number(salesRate(r), "n_6.2"); }},
        {{"@+НДС"}, [](TemplateRun& r) { return number(receiptRate(r), "n_6.2"); }},
        {{"@-ПРО"},
         [](TemplateRun& r) {
             // Finds the goods card matching the line by number, name, purchase price and selling
             // price, then shows that card's STATE.
             const auto& l = r.m_salesLines.rec();
             // The lookup moves m_goods. The "@*" names below do no lookup of their own and show
             // whichever card m_goods currently holds, such as the one found here.
             r.lookupGoodsCard(l.NUMBER, l.NAME, l.PRICE_IN, l.PRICE_OUT);
             return text(r.m_goods.rec().STATE.view());
         }},
        {{"@+ПРО"},
         [](TemplateRun& r) {
             // For receipts the two prices passed to the card lookup are PRICE and PRICE1.
             const auto& l = r.m_receiptLines.rec();
             // As in the sales entry, m_goods is left on the card found, for any "@*" fields that
             // follow.
             r.lookupGoodsCard(l.NUMBER, l.NAME, l.PRICE, l.PRICE1);
             return text(r.m_goods.rec().STATE.view());
         }},
        {{"@*ТОВАР"}, [](TemplateRun& r) { return text(r.m_goods.rec().NAME.view()); }},
        {{"@*ПРО"}, [](TemplateRun& r) { return text(r.m_goods.rec().STATE.view()); }},
        {{"@*ГРУППА"}, [](TemplateRun& r) { return text(r.m_goods.rec().GROUP.view()); }},
        {{"@*ЦЗ"}, [](TemplateRun& r) { return number(r.m_goods.rec().PRICE, "n-_12.2"); }},
        {{"@*ЦР"}, [](TemplateRun& r) { return number(r.m_goods.rec().PRICE1, "n-_12.2"); }},

        // Client and firm.
        {{"@КЛИЕНТ"}, [](TemplateRun& r) { return text(r.m_clients.rec().NAME.view()); }},
        {{"@СВИДЕТЕЛЬСТВО"}, [](TemplateRun& r) { return text(r.m_clients.rec().DOCUMENT.view()); }},
        {{"@СВ-ВО_ВЫДАНО"}, [](TemplateRun& r) { return text(r.m_clients.rec().DOCUMENT1.view()); }},
        {{"@ТЕЛЕФОН"}, [](TemplateRun& r) { return text(r.m_clients.rec().TELEPH.view()); }},
        {{"@АДРЕС"},
         [](TemplateRun& r) {
             // ADRESS is taken raw, with its trailing blanks, so DOCUMENT2 continues it at a fixed
             // column after the full width of ADRESS. The joined text is clipped only once, at the
             // end.
             return text(std::string(r.m_clients.rec().ADRESS.raw()) + std::string(r.m_clients.rec().DOCUMENT2.view()));
         }},
        {{"@ПАСПОРТ", "@БАНК"}, [](TemplateRun& r) { return text(r.m_clients.rec().DESCRIPT1.view()); }},
        {{"@ПАСПОРТ_ВЫДАН", "@РКЦ"}, [](TemplateRun& r) { return text(r.m_clients.rec().DESCRIPT2.view()); }},
        {{"@ИНН"}, [](TemplateRun& r) { return text(r.m_clients.rec().DESCRIPT3.view()); }},
        {{"@КСЧЕТ"}, [](TemplateRun& r) { return text(r.m_clients.rec().DESCRIPT4.view()); }},
        {{"@РСЧЕТ"}, [](TemplateRun& r) { return text(r.m_clients.rec().DESCRIPT5.view()); }},
        {{"@МФО", "@БИК"}, [](TemplateRun& r) { return text(r.m_clients.rec().DESCRIPT6.view()); }},
        {{"@М_ФИРМА"}, [](TemplateRun& r) { return text(r.m_ctx.firm.NAME.view()); }},
        {{"@М_АДРЕС"}, [](TemplateRun& r) { return text(r.m_ctx.firm.ADRESS.view()); }},
        {{"@М_ДОКУМЕНТ"}, [](TemplateRun& r) { return text(r.m_ctx.firm.DOCUMENT.view()); }},
        {{"@М_ДОКУМЕНТ_ВЫДАН"}, [](TemplateRun& r) { return text(r.m_ctx.firm.DOCUMENT1.view()); }},
        {{"@М_ПАСПОРТ"}, [](TemplateRun& r) { return text(r.m_ctx.firm.PASPORT.view()); }},
        {{"@М_ПАСПОРТ_ВЫДАН"}, [](TemplateRun& r) { return text(r.m_ctx.firm.PASPORT1.view()); }},
        {{"@М_ТЕЛЕФОН"}, [](TemplateRun& r) { return text(r.m_ctx.firm.TPHONE.view()); }},
        {{"@М_ФИО"}, [](TemplateRun& r) { return text(r.m_ctx.firm.FIO.view()); }},
        {{"@М_БАНК"}, [](TemplateRun& r) { return text(r.m_ctx.firm.STRINGVAR1.view()); }},
        {{"@М_РКЦ"}, [](TemplateRun& r) { return text(r.m_ctx.firm.STRINGVAR2.view()); }},
        {{"@М_РСЧЕТ"}, [](TemplateRun& r) { return text(r.m_ctx.firm.STRINGV1.view()); }},
        {{"@М_КСЧЕТ"}, [](TemplateRun& r) { return text(r.m_ctx.firm.STRINGV2.view()); }},
        {{"@М_МФО", "@М_БИК"}, [](TemplateRun& r) { return text(r.m_ctx.firm.STRINGV3.view()); }},
        {{"@М_ИНН"}, [](TemplateRun& r) { return text(r.m_ctx.firm.STRINGV4.view()); }},
        {{"@ВА"},
         [](TemplateRun& r) {
             // The currency name is limited to its first 16 bytes. A name that is empty or all
             // blanks prints as "Руб.".
             const std::string name = r.m_ctx.baseCurrency.substr(0, std::min<std::size_t>(16, r.m_ctx.baseCurrency.size()));
             return runtime::clip(name).empty() ? text(cp("Руб.")) : text(name);
         }},

        // The money movement.
        {{"@$КОМУ"}, [](TemplateRun& r) { return text(r.m_kassa.rec().NAME.view()); }},
        {{"@$КЛИЕНТ"},
         [](TemplateRun& r) {
             // The name written on the cash record takes priority over the client file.
             if (!r.m_kassa.rec().NAME.empty())
                 return text(r.m_kassa.rec().NAME.view());
             // Only when that name is empty is the client looked up by PRV_IDX. This can move
             // m_clients, so "@КЛИЕНТ" and the other client names then show this client as well.
             r.lookupClient(r.m_kassa.rec().PRV_IDX);
             if (!r.m_clients.rec().NAME.empty())
                 return text(r.m_clients.rec().NAME.view());
             // Neither source gave a name, so a fixed text is printed instead.
             return text(cp("БЕЗ ИМЕНИ"));
         }},
        {{"@$НА_КАКИЕ_ЦЕЛИ"}, [](TemplateRun& r) { return text(r.m_kassa.rec().NAME1.view()); }},
        {{"@$ТОВАР/УСЛУГА"}, [](TemplateRun& r) { return text(r.m_kassa.rec().NAME2.view()); }},
        {{"@$ДОКУМЕНТ"}, [](TemplateRun& r) { return text(r.m_kassa.rec().DOCUMENT.view()); }},
        {{"@$ПРИМЕЧАНИЕ"}, [](TemplateRun& r) { return text(r.m_kassa.rec().DESCRIPTOR.view()); }},
        {{"@$НАЗНАЧЕНИЕ1"}, [](TemplateRun& r) { return text(r.m_purposes.rec().NAME_LONG1.view()); }},
        {{"@$НАЗНАЧЕНИЕ2"}, [](TemplateRun& r) { return text(r.m_purposes.rec().NAME_LONG2.view()); }},
        {{"@$НАЗНАЧЕНИЕ3"}, [](TemplateRun& r) { return text(r.m_purposes.rec().NAME_LONG3.view()); }},
        {{"@$ПЛАТЕЖ"}, [](TemplateRun& r) { return text(r.m_purposes.rec().NAME_SHORT1.view()); }},
        {{"@$-СУММА"}, [](TemplateRun& r) { return number(r.m_kassa.rec().SUMMA, "n-_15.2"); }},
        {{"@$+СУММА"}, [](TemplateRun& r) { return number(r.m_kassa.rec().SUMMA1, "n-_15.2"); }},
        {{"@$-СУММА-"},
         [](TemplateRun& r) {
             // A cash order writes whole roubles as "1500=" and others as "1500-50".
             const double v = runtime::roundToDecimals(r.m_kassa.rec().SUMMA, 2);
             // Whole amounts print without decimals and end in "=": 1500.00 gives "1500=". Others
             // keep two decimals, so 1500.5 gives "1500.50" before the next step. The comparison
             // uses the value after rounding to two decimals, so 1500.004 counts as whole.
             std::string s = v == std::trunc(v) ? runtime::formatPicture(v, "n-_15.0B") + "="
                                                : runtime::formatPicture(v, "n-_15.2");
             // Only the first dot is replaced, turning "1500.50" into "1500-50".
             if (const auto dot = s.find('.'); dot != std::string::npos)
                 s[dot] = '-';
             // Leading blanks from the picture's width are stripped, so the text starts at the
             // field's left edge like any other text value. An all-blank result becomes empty.
             const auto first = s.find_first_not_of(' ');
             return textRaw(first == std::string::npos ? std::string() : s.substr(first));
         }},
        {{"@$НДС"}, [](TemplateRun& r) { return number(r.m_kassa.rec().PERCENT, "n_6.2"); }},
        {{"@$-СНДС"},
         [](TemplateRun& r) {
             // The VAT contained in the cash amount SUMMA, at the percent stored on the cash
             // record rather than a line rate. The picture is narrower than that of the sums.
             const auto& k = r.m_kassa.rec();
             return number(includedVat(exact(k.SUMMA), k.PERCENT), "n-_10.2");
         }},
        {{"@$+СНДС"},
         [](TemplateRun& r) {
             // The same VAT calculation for the other cash amount, SUMMA1.
             const auto& k = r.m_kassa.rec();
             return number(includedVat(exact(k.SUMMA1), k.PERCENT), "n-_10.2");
         }},
        {{"@$НСП"}, [](TemplateRun& r) { return number(r.m_kassa.rec().LOGICAL, "n_2"); }},
        // The sales tax percent was contained in the amount the same way as VAT.
        {{"@$-СНСП"},
         [](TemplateRun& r) {
             // LOGICAL is treated as the sales-tax percent and taken out of SUMMA with the same
             // contained-tax formula as VAT.
             const auto& k = r.m_kassa.rec();
             return number(includedVat(exact(k.SUMMA), k.LOGICAL), "n-_10.2");
         }},
        {{"@$+СНСП"},
         [](TemplateRun& r) {
             // The same calculation for SUMMA1.
             const auto& k = r.m_kassa.rec();
             return number(includedVat(exact(k.SUMMA1), k.LOGICAL), "n-_10.2");
         }},
        {{"@$-СУММА_ПРОПИСЬЮ"}, [](TemplateRun& r) { return inWords(r, r.m_kassa.rec().SUMMA, r.m_continuation1); }},
        {{"@$+СУММА_ПРОПИСЬЮ"}, [](TemplateRun& r) { return inWords(r, r.m_kassa.rec().SUMMA1, r.m_continuation2); }},
        {{"@$-СУММА+ПРОПИСЬЮ"}, [](TemplateRun& r) { return continued(r, r.m_continuation1); }},
        {{"@$+СУММА+ПРОПИСЬЮ"}, [](TemplateRun& r) { return continued(r, r.m_continuation2); }},
        {{"@$+ИСУММ"}, [](TemplateRun& r) { return number(r.m_t.TotIn, "n-_15.2"); }},
        {{"@$ИСУММ"}, [](TemplateRun& r) { return number(r.m_t.TotDiff, "n-_15.2"); }},
        {{"@$САЛЬДО"}, [](TemplateRun& r) { return number(r.m_t.Balance, "n-_15.2"); }},
        {{"@$ИР"}, [](TemplateRun& r) { return number(r.m_t.CountOut, "n-_10.0"); }},
        {{"@$ИП"}, [](TemplateRun& r) { return number(r.m_t.CountIn, "n-_10.0"); }},
    };

    // Names compare exactly, so the fixed order only matters for the rule that any name with
    // "+ПРОПИСЬЮ" in characters 7-15 continues the first buffer; no catalogue name has that
    // shape, so an exact lookup first and the rule after it give the same answer.
    static const std::unordered_map<std::string, const Entry*> byName = [] {
        // Built once. Each synonym is converted to Windows-1251, so lookups compare the same bytes
        // the template holds. The pointers into `entries` stay valid because that vector never
        // changes after construction.
        std::unordered_map<std::string, const Entry*> map;
        // emplace does not overwrite, so a name listed twice would keep its first entry in the
        // catalogue order.
        for (const Entry& e : entries)
            for (const char* n : e.names)
                map.emplace(fromUtf8(n), &e);
        return map;
    }();
    // Converted once, so the rule below compares Windows-1251 bytes, where each of the nine
    // characters is one byte.
    static const std::string continuation = fromUtf8("+ПРОПИСЬЮ");

    // The lookup builds a std::string key because this map takes no string_view lookups.
    if (const auto it = byName.find(std::string(name)); it != byName.end())
        return it->second->value(*this);
    // Bytes 6 to 14 must be "+ПРОПИСЬЮ". For example, "@-СУММ+ПРОПИСЬЮ" (six bytes, then the nine)
    // is not in the catalogue but continues buffer 1. "@-СУММА+ПРОПИСЬЮ" has "+" at byte 7 and is
    // found by the exact lookup instead.
    if (name.size() >= 15 && name.substr(6, 9) == continuation)
        return continued(*this, m_continuation1);

    // Not in the catalogue: the profile may give it a value; otherwise the name itself is
    // placed as a number, which leaves a short name's field blank.
    const std::string value = name.empty() ? std::string() : profileValue(name.substr(1));
    // The profile key is the name without its "@". The value is returned unclipped. A value
    // beginning with "@" would be placed as a number, per the FieldValue rule.
    if (!value.empty())
        return {value, false};
    // The name is echoed with nameEcho set. fillPlaceholders then places it with the offset of 12,
    // so a short unknown name prints as blanks.
    return {std::string(name), true};
}

} // namespace zolvar::templates
