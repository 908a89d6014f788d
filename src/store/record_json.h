#pragma once

// A record as a JSON object and back, for any table of the catalogue: the format of
// zolvar-admin's dump and load. Field names are the catalogue's full names ("ASS:NAME"),
// strings UTF-8 without trailing blanks, numbers JSON numbers, dates their day numbers.

#include "platform/record_layout.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zolvar::store {

/** The password fields of a layout (FIRMA's login passwords, stored in clear). */
bool isPasswordField(const platform::FieldDesc& f);

/** The masked form of a non-empty password in a dump. */
inline constexpr const char* kMaskedPassword = "***";

/** Replace every non-empty password of a record's JSON by kMaskedPassword. */
void maskPasswords(const platform::RecordLayout& layout, nlohmann::ordered_json& record);

/** The record in buf as an object whose members follow the record's field order. */
nlohmann::ordered_json recordToJson(const platform::RecordLayout& layout, const void* buf);

/**
 * Fill a cleared record buffer from a JSON object. Fields not named keep their blank or zero.
 * Returns an empty string on success, else what is wrong (not an object, an unknown field, a
 * value of the wrong type or out of the field's range, a date field (a LONG named ...DATE...)
 * outside the calendar, a package count outside 0..30000, a character Windows-1251 lacks (the
 * field and the character are named), a string longer than its field once converted to
 * Windows-1251); buf may then be partly filled.
 */
std::string jsonToRecord(const platform::RecordLayout& layout, const nlohmann::json& object, void* buf);

} // namespace zolvar::store
