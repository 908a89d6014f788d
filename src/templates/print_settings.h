#pragma once

// The working context of a template run as a session sets it up: the settings file's
// language, default VAT, precision, currency name and print geometry, the firm record and its
// printing preferences, and the template set folder.

#include "templates/print_context.h"

namespace zolvar::store {
class DataStore;
}

namespace zolvar::templates {

/**
 * A context from the store's settings file (section "Other": "Language", "NDS", "PRC_A",
 * "PRC_B", "CLC_A", "CLC_B", "BASE_VNAME", "Xpos", "Ypos", "Width", "Height", corrected as at
 * start-up), the first FIRMA record (Courier New and bold preferences in characters 6 and 7 of
 * FIR:STRINGV8) and the store's template set. The working date is today's day and month in
 * the store's year; the account is 1. Opens FIRMA.
 */
PrintContext printContextFromStore(store::DataStore& store);

} // namespace zolvar::templates
