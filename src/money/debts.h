#pragma once

// The clients' debts: what each client owes (PRI:SUMMA_I) and is owed (PRI:SUMMA_D), summed
// exactly from the year's sales, receipts and money movements.

#include "runtime/amount.h"
#include "store/catalogue.h"

#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::money {

/** The balance "Долг+/Кредит-" of a client: PRI:SUMMA_I − PRI:SUMMA_D, exactly. Positive: the
 *  client owes the firm; negative: the firm owes the client. */
runtime::Amount balanceOf(const store::PRIVAT& client);

/** Whether the debtors and creditors report lists the client: |balance| > 0.009 (0.005 is not
 *  listed, −0.01 is). */
bool isDebtorOrCreditor(const store::PRIVAT& client);

/**
 * The debt computation. With a blank name every client is recomputed, with a name (Windows-1251)
 * the client of that name alone (nothing happens when there is none):
 *   SUMMA_I = Σ money movements' KAS:SUMMA + Σ sales' DDE:SUMMA (amount due),
 *   SUMMA_D = Σ movements' KAS:SUMMA1 + Σ sales' DDE:SUMMA1 (paid) + Σ receipts' IIN:SUMMA,
 * over every document and movement of the year that names the client, whatever its date.
 * Movements flagged KAS:KKM and movements whose payer name begins with "_" count in no debt.
 * The sums are exact decimals; the tables are read and the clients written in one transaction,
 * so a document posted meanwhile counts whole or not at all, and a crash leaves every client's
 * sums as they were or as computed.
 * Returns the number of clients recomputed, or -1 on failure (message shown, nothing written).
 */
int computeDebts(store::DataStore& store, std::string_view clientName = {});

} // namespace zolvar::money
