#pragma once

// The totals of the accounts and of their cost and income types ("CALCKASSA").

#include <cstdint>
#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

/**
 * Refresh the totals of one account (its name, Windows-1251) or of every account (empty name),
 * exactly, in one transaction over the accounts, the types, the daily balances and what they
 * are computed from:
 *
 * - an ordinary account: NKA:SUMMA_I = Σ KAS:SUMMA1 (received) and NKA:SUMMA_D = Σ KAS:SUMMA (paid
 *   out) over all its movements of the year; the same two amounts go to the account's type whose
 *   name is the movement's KAS:NAME1 (none when there is no such type); then its PKASSA record of
 *   the working date gets PKA:SUMMA_CALC = PKA:SUMMA_REAL = SUMMA_I − SUMMA_D (added when missing);
 * - the cash desk "КАССА": only the movements of the working date, plus the cash taken for that
 *   day's sales (Σ DDE:SUMMA1); no PKASSA record.
 *
 * Movements flagged KAS:KKM and movements whose payer name begins with "_" count nowhere. The
 * types of the accounts computed start from 0 (only those: the types of an account not computed
 * keep their totals). A name that is no account computes nothing.
 * Returns the number of accounts computed, or -1 on failure (message shown, nothing written).
 */
int refreshAccountTotals(store::DataStore& store, std::string_view accountName, std::int32_t workingDate);

} // namespace zolvar::money
