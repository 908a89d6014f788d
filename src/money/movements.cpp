/*
 * Serves the money movements list (KASSA). It gives each tab's stored filter text and applies the
 * same filter in code, totals paid and received over a tab's rows, finds the next movement ID,
 * keeps the return term in the profile, and picks a template kind for printing. Rows flagged KKM
 * or whose payer begins with "_" are hidden in every tab except Today and never count in totals.
 */
#include "money/movements.h"

#include "platform/codepage.h"
#include "platform/profile.h"
#include "runtime/date.h"
#include "runtime/fixed_string.h"
#include "store/data_store.h"

#include <vector>

namespace zolvar::money {

using namespace platform::isam;
using runtime::Amount;

namespace {

// The profile section and key hold the return term, which defaults to 10 days.
constexpr std::string_view kSection = "Other";
constexpr std::string_view kReturnKey = "DATE_RET";
constexpr int kDefaultTerm = 10;

bool visible(const store::KASSA& k) { return k.KKM == 0 && !k.NAME.view().starts_with('_'); }

bool sameText(std::string_view a, std::string_view b) { return runtime::clip(a) == runtime::clip(b); }

} // namespace

std::string_view movementFilter(MovementTab tab)
{
    // The stored filter texts of the list, character for character.
    switch (tab) {
    case MovementTab::Today:
        // Only this filter lacks the KKM and "_" conditions, so the Today tab also shows hidden
        // rows; shownInTab matches that.
        return "KAS:DATE = GLO:date AND (KAS:KASNUMBER =  GLO:KASNUMBER )";
    case MovementTab::All:
        return "KAS:KASNUMBER = GLO:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0";
    case MovementTab::Payer:
        return "UPPER(KAS:NAME) = UPPER(NAME_KAS) AND (KAS:KASNUMBER = GLO:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' "
               "AND KAS:KKM = 0)";
    case MovementTab::Date:
        return "GLO:KASNUMBER = KAS:KASNUMBER  AND SUB(KAS:NAME,1,1) <> '_' AND KAS:DATE = DATE_KAS AND KAS:KKM = 0";
    case MovementTab::Return:
        return "GLO:KASNUMBER = KAS:KASNUMBER AND KAS:DATE_RET = GLO:DATE AND SUB(KAS:NAME,1,1) <> '_' AND "
               "KAS:KKM = 0";
    case MovementTab::Type:
        return "GLO:KASNUMBER = KAS:KASNUMBER AND KAS:NAME1 = NAME1_KAS AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0";
    case MovementTab::Goods:
        return "GLO:KASNUMBER = KAS:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0 AND KAS:NAME2 = NAME2_KAS";
    case MovementTab::Month:
        return "GLO:KASNUMBER = KAS:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0 AND MONTH(KAS:DATE) = "
               "MONTH(DATE_KAS)";
    }
    return {};
}

bool shownInTab(const store::KASSA& k, MovementTab tab, const MovementSelection& sel)
{
    // Every tab, Today included, shows only rows of the selected account.
    if (k.KASNUMBER != sel.account)
        return false;
    // Today checks the working date alone, before the visibility test.
    if (tab == MovementTab::Today)
        return k.DATE == sel.workingDate;
    if (!visible(k))
        return false;
    switch (tab) {
    case MovementTab::All:
        return true;
    case MovementTab::Payer:
        // Both sides are upper-cased in Windows-1251, so the payer's letter case is ignored.
        return sameText(platform::cp1251::upper(k.NAME.view()), platform::cp1251::upper(sel.name));
    case MovementTab::Date:
        return k.DATE == sel.date;
    case MovementTab::Return:
        // Return compares against the working date, not the date chosen in the selection.
        return k.DATE_RET == sel.workingDate;
    case MovementTab::Type:
        return sameText(k.NAME1.view(), sel.type);
    case MovementTab::Goods:
        return sameText(k.NAME2.view(), sel.goods);
    case MovementTab::Month:
        // Only the month is compared, as MONTH() in the filter does, so March rows of any year
        // match a March date.
        return runtime::monthOf(k.DATE) == runtime::monthOf(sel.date);
    default:
        return false;
    }
}

bool countsInTotals(const store::KASSA& k) { return visible(k); }

MovementTotals movementTotals(store::DataStore& store, MovementTab tab, const MovementSelection& sel)
{
    MovementTotals t;
    auto& table = store.open<store::KASSA>();
    IsamFile& f = table.file();
    store::KASSA k;
    // The two tabs of one day read that day only; the others the whole file once.
    const int key = store::KASSA::layout().keyIndex("KEY_DATE");
    // The two one-day tabs start at that date in KEY_DATE order and stop at the first row of
    // another date; the other tabs read the whole file in file order.
    const bool oneDay = tab == MovementTab::Today || tab == MovementTab::Date;
    int rc;
    if (oneDay) {
        f.clearRecord(&k);
        k.DATE = tab == MovementTab::Today ? sel.workingDate : sel.date;
        rc = f.setAt(key, &k);
    } else {
        rc = f.setBefore(-1);
    }
    while (rc == NoError && (rc = f.next(&k)) == NoError) {
        if (oneDay && k.DATE != (tab == MovementTab::Today ? sel.workingDate : sel.date))
            break;
        if (!shownInTab(k, tab, sel))
            continue;
        ++t.shown;
        // shown counts every row of the tab, but only visible rows add to the sums; this differs
        // only in Today, since the other tabs already exclude hidden rows.
        if (!countsInTotals(k))
            continue;
        t.paid += Amount::fromReal(k.SUMMA);
        t.received += Amount::fromReal(k.SUMMA1);
    }
    if (rc != NoError && rc != RecordNotAvailable) {
        store.showError(35, table.label(), f.lastError());
        // After a read failure the partial sums are dropped, and a shown count of -1 marks the
        // failure.
        t = {};
        t.shown = -1;
    }
    return t;
}

std::int32_t nextMovementId(store::DataStore& store)
{
    auto& table = store.open<store::KASSA>();
    IsamFile& f = table.file();
    store::KASSA k;
    // Positioning before KEY_ID and reading backward gives the row with the highest ID: last ID 41
    // gives 42, and an empty file gives 1.
    int rc = f.setBefore(store::KASSA::layout().keyIndex("KEY_ID"));
    if (rc == NoError)
        rc = f.previous(&k);
    if (rc == RecordNotAvailable)
        return 1;
    if (rc != NoError) {
        store.showError(35, table.label(), f.lastError());
        return -1;
    }
    return k.ID + 1;
}

int returnTerm(const platform::Profile& profile)
{
    return static_cast<int>(profile.readInt(kSection, kReturnKey, kDefaultTerm));
}

void rememberReturnTerm(platform::Profile& profile, std::int32_t date, std::int32_t dateRet)
{
    // The term is the distance in days; outside 0..100 it falls back to 10, so date 100 with
    // return date 114 stores 14.
    long term = static_cast<long>(dateRet) - date;
    if (term < 0 || term > 100)
        term = kDefaultTerm;
    profile.writeInt(kSection, kReturnKey, term);
}

std::string_view movementTemplateKind(int templateNumber, const store::KASSA& k)
{
    // Templates 50 and above always give "kassal"; below that, a zero SUMMA gives "kassai" and any
    // other amount gives "kassao".
    if (templateNumber >= 50)
        return "kassal";
    return k.SUMMA == 0 ? "kassai" : "kassao";
}

} // namespace zolvar::money
