/*
 * Defines, as constant tables, the record layout of each table the store knows. For each record
 * type there is a list of fields, giving name, type, width and byte offset in the C++ struct, and
 * a list of keys built from field positions. A RecordLayout ties these to a label, a field prefix,
 * a file path and a driver. Every layout is collected in kAll: allLayouts exposes it, findLayout
 * searches it by label, and each struct's layout() returns its own entry. Everything here is
 * constant static data, so the references and pointers handed out stay valid for the whole
 * program. Keys name fields by position, so a field list must change only together with its keys
 * and with the packed length at the end of its RecordLayout.
 */
#include "store/catalogue.h"

#include <array>
#include <cstddef>

namespace zolvar::store {

using platform::FieldDesc;
using platform::FieldType;
using platform::KeyDesc;
using platform::RecordLayout;
using platform::TableDriver;

namespace {

// ASSORT
const std::array<FieldDesc, 11> kASSORTFields{{
    {"ASS:ASSID", FieldType::Long, 4, offsetof(ASSORT, ASSID)},
    {"ASS:NAME", FieldType::String, 30, offsetof(ASSORT, NAME)},
    {"ASS:UNIT2", FieldType::String, 6, offsetof(ASSORT, UNIT2)},
    {"ASS:UNIT3", FieldType::String, 6, offsetof(ASSORT, UNIT3)},
    {"ASS:CALC2", FieldType::Short, 2, offsetof(ASSORT, CALC2)},
    {"ASS:CALC3", FieldType::Short, 2, offsetof(ASSORT, CALC3)},
    {"ASS:STATE", FieldType::String, 20, offsetof(ASSORT, STATE)},
    {"ASS:GROUP", FieldType::String, 25, offsetof(ASSORT, GROUP)},
    {"ASS:PRICE", FieldType::Real, 8, offsetof(ASSORT, PRICE)},
    {"ASS:PRICE1", FieldType::Real, 8, offsetof(ASSORT, PRICE1)},
    {"ASS:PRICE2", FieldType::Real, 8, offsetof(ASSORT, PRICE2)},
}};
// Each key gives a name, a count of component fields, the zero-based positions of those fields in
// kASSORTFields, and three flags. KEY_GROUP {7, 1} orders by ASS:GROUP, then ASS:NAME. KEY_GOOD
// {1, 8, 9} is NAME, PRICE, PRICE1. In every key in this file the count equals the length of its
// position list.
const std::array<KeyDesc, 4> kASSORTKeys{{
    KeyDesc{"ASS:KEY_NAME", 1, {1}, false, false, false},
    KeyDesc{"ASS:KEY_GROUP", 2, {7, 1}, false, false, false},
    KeyDesc{"ASS:KEY_ASSID", 1, {0}, true, false, false},
    KeyDesc{"ASS:KEY_GOOD", 3, {1, 8, 9}, false, false, false},
}};
// The arguments are label, prefix, data file path, driver, fields, keys, sizeof the struct, and a
// packed length equal to the sum of the listed widths: 4+30+6+6+2+2+20+25+8+8+8 = 119. That sum
// ignores any padding the compiler adds to sizeof(ASSORT), so the two figures need not match.
// Changing a width means recomputing the total.
const RecordLayout kASSORTLayout{"ASSORT", "ASS", "\\ASSORT.DAT", TableDriver::Isam, kASSORTFields, kASSORTKeys, sizeof(ASSORT), 119};

// GOOD
const std::array<FieldDesc, 11> kGOODFields{{
    {"GOO1:ASSID", FieldType::Long, 4, offsetof(GOOD, ASSID)},
    {"GOO1:LABEL", FieldType::String, 1, offsetof(GOOD, LABEL)},
    {"GOO1:LONGNAME", FieldType::String, 75, offsetof(GOOD, LONGNAME)},
    {"GOO1:DESCRIPT1", FieldType::String, 45, offsetof(GOOD, DESCRIPT1)},
    {"GOO1:DESCRIPT2", FieldType::String, 45, offsetof(GOOD, DESCRIPT2)},
    {"GOO1:EXTNAME1", FieldType::String, 30, offsetof(GOOD, EXTNAME1)},
    {"GOO1:EXTNAME2", FieldType::String, 30, offsetof(GOOD, EXTNAME2)},
    {"GOO1:EXTPRICE1", FieldType::Real, 8, offsetof(GOOD, EXTPRICE1)},
    {"GOO1:EXTPRICE2", FieldType::Real, 8, offsetof(GOOD, EXTPRICE2)},
    {"GOO1:EXTPRICE3", FieldType::Real, 8, offsetof(GOOD, EXTPRICE3)},
    {"GOO1:EXTPRICE4", FieldType::Real, 8, offsetof(GOOD, EXTPRICE4)},
}};
// Both GOOD keys have only their third flag set. KEY_NAME uses position 2, the 75-character
// GOO1:LONGNAME, because position 1 is the one-character LABEL.
const std::array<KeyDesc, 2> kGOODKeys{{
    KeyDesc{"GOO1:KEY_ASSID", 1, {0}, false, false, true},
    KeyDesc{"GOO1:KEY_NAME", 1, {2}, false, false, true},
}};
// The prefix is GOO1, distinct from the GOO that GOODGRP uses, so every field name in the
// catalogue stays unique. Length 262 = 4+1+75+45+45+30+30 plus four 8-byte reals.
const RecordLayout kGOODLayout{"GOOD", "GOO1", "\\GOOD.DAT", TableDriver::Isam, kGOODFields, kGOODKeys, sizeof(GOOD), 262};

// VINAP
const std::array<FieldDesc, 13> kVINAPFields{{
    {"VIN:NUMBER", FieldType::Long, 4, offsetof(VINAP, NUMBER)},
    {"VIN:SKLAD", FieldType::String, 25, offsetof(VINAP, SKLAD)},
    {"VIN:DATE", FieldType::Long, 4, offsetof(VINAP, DATE)},
    {"VIN:SUMMA", FieldType::Real, 8, offsetof(VINAP, SUMMA)},
    {"VIN:SUMMA1", FieldType::Real, 8, offsetof(VINAP, SUMMA1)},
    {"VIN:PRICE", FieldType::Real, 8, offsetof(VINAP, PRICE)},
    {"VIN:PRICE1", FieldType::Real, 8, offsetof(VINAP, PRICE1)},
    {"VIN:CALC", FieldType::Real, 8, offsetof(VINAP, CALC)},
    {"VIN:CALC1", FieldType::Real, 8, offsetof(VINAP, CALC1)},
    {"VIN:CALC_UNIT", FieldType::Short, 2, offsetof(VINAP, CALC_UNIT)},
    {"VIN:UNIT", FieldType::String, 6, offsetof(VINAP, UNIT)},
    {"VIN:UNIT1", FieldType::String, 6, offsetof(VINAP, UNIT1)},
    {"VIN:NAME", FieldType::String, 30, offsetof(VINAP, NAME)},
}};
// KEY_HOST {1, 12, 5, 6} orders by VIN:SKLAD, VIN:NAME, VIN:PRICE, VIN:PRICE1. KEY_GOOD is the
// same list without the leading SKLAD. Position 12 is the last field, so a field appended after
// NAME leaves these keys intact, but one inserted earlier shifts them.
const std::array<KeyDesc, 3> kVINAPKeys{{
    KeyDesc{"VIN:KEY_HOST", 4, {1, 12, 5, 6}, false, false, false},
    KeyDesc{"VIN:KEY_GOOD", 3, {12, 5, 6}, false, false, false},
    KeyDesc{"VIN:KEY_NAME", 1, {12}, false, false, false},
}};
// 125 = 4+25+4 plus six 8-byte reals (48) plus 2+6+6+30.
const RecordLayout kVINAPLayout{"VINAP", "VIN", "\\VINAP.DAT", TableDriver::Isam, kVINAPFields, kVINAPKeys, sizeof(VINAP), 125};

// LSTTYPES
const std::array<FieldDesc, 2> kLSTTYPESFields{{
    {"LIS:NAME", FieldType::String, 30, offsetof(LSTTYPES, NAME)},
    {"LIS:GROUP_ID", FieldType::Byte, 1, offsetof(LSTTYPES, GROUP_ID)},
}};
// KEY_GROUP sorts on position 0, the 30-character LIS:NAME, and KEY_ID sorts on the one-byte
// LIS:GROUP_ID. The key names do not follow the field names, so go by the positions.
const std::array<KeyDesc, 2> kLSTTYPESKeys{{
    KeyDesc{"LIS:KEY_GROUP", 1, {0}, false, false, false},
    KeyDesc{"LIS:KEY_ID", 1, {1}, false, false, false},
}};
// The file is LISTTYPE.DAT, not LSTTYPES.DAT. The path is written out for each layout rather than
// built from the label. 31 = 30 + 1.
const RecordLayout kLSTTYPESLayout{"LSTTYPES", "LIS", "\\LISTTYPE.DAT", TableDriver::Isam, kLSTTYPESFields, kLSTTYPESKeys, sizeof(LSTTYPES), 31};

// NDS
const std::array<FieldDesc, 2> kNDSFields{{
    {"NDS:NDS", FieldType::Real, 8, offsetof(NDS, NDS)},
    {"NDS:LETTER", FieldType::String, 1, offsetof(NDS, LETTER)},
}};
// The only NDS key uses position 1, the one-character letter, not the real at position 0. Its
// first flag is set, as it is on ASS:KEY_ASSID and DDE:KEY_DOCID.
const std::array<KeyDesc, 1> kNDSKeys{{
    KeyDesc{"NDS:KEY_LETTER", 1, {1}, true, false, false},
}};
// 9 = 8 + 1. Label and prefix are both NDS, and the field NDS:NDS shares the table's name.
const RecordLayout kNDSLayout{"NDS", "NDS", "\\NDS.DAT", TableDriver::Isam, kNDSFields, kNDSKeys, sizeof(NDS), 9};

// VALUTA
const std::array<FieldDesc, 4> kVALUTAFields{{
    {"VAL:VALUTA", FieldType::String, 1, offsetof(VALUTA, VALUTA)},
    {"VAL:DATE", FieldType::Long, 4, offsetof(VALUTA, DATE)},
    {"VAL:NAME", FieldType::String, 16, offsetof(VALUTA, NAME)},
    {"VAL:CURS", FieldType::Real, 8, offsetof(VALUTA, CURS)},
}};
// KEY_VALUT is letter then date (0, 1), and KEY_NAME is date then name (1, 2). The DATE field
// therefore appears in both keys, at different ranks. Both keys have the first flag set.
const std::array<KeyDesc, 2> kVALUTAKeys{{
    KeyDesc{"VAL:KEY_VALUT", 2, {0, 1}, true, false, false},
    KeyDesc{"VAL:KEY_NAME", 2, {1, 2}, true, false, false},
}};
// 29 = 1 + 4 + 16 + 8.
const RecordLayout kVALUTALayout{"VALUTA", "VAL", "\\VALUTA.DAT", TableDriver::Isam, kVALUTAFields, kVALUTAKeys, sizeof(VALUTA), 29};

// DDECRASE
const std::array<FieldDesc, 22> kDDECRASEFields{{
    {"DDE:DOCID", FieldType::Long, 4, offsetof(DDECRASE, DOCID)},
    {"DDE:DATE", FieldType::Long, 4, offsetof(DDECRASE, DATE)},
    {"DDE:TIME", FieldType::Long, 4, offsetof(DDECRASE, TIME)},
    {"DDE:DOCNUMBER", FieldType::String, 8, offsetof(DDECRASE, DOCNUMBER)},
    {"DDE:SUMMA", FieldType::Real, 8, offsetof(DDECRASE, SUMMA)},
    {"DDE:SUMMA1", FieldType::Real, 8, offsetof(DDECRASE, SUMMA1)},
    {"DDE:DATE_RET", FieldType::Long, 4, offsetof(DDECRASE, DATE_RET)},
    {"DDE:DOCUMENT", FieldType::String, 30, offsetof(DDECRASE, DOCUMENT)},
    {"DDE:DESCRIPTOR", FieldType::String, 30, offsetof(DDECRASE, DESCRIPTOR)},
    {"DDE:PRV_IDX", FieldType::Short, 2, offsetof(DDECRASE, PRV_IDX)},
    {"DDE:PERCENT", FieldType::Real, 8, offsetof(DDECRASE, PERCENT)},
    {"DDE:AUTO_D", FieldType::String, 30, offsetof(DDECRASE, AUTO_D)},
    {"DDE:AUTO_P", FieldType::String, 16, offsetof(DDECRASE, AUTO_P)},
    {"DDE:AUTO_F", FieldType::String, 30, offsetof(DDECRASE, AUTO_F)},
    {"DDE:DRIVER", FieldType::String, 30, offsetof(DDECRASE, DRIVER)},
    {"DDE:LOADER", FieldType::String, 60, offsetof(DDECRASE, LOADER)},
    {"DDE:COD", FieldType::String, 12, offsetof(DDECRASE, COD)},
    {"DDE:SUMMA_STR", FieldType::String, 120, offsetof(DDECRASE, SUMMA_STR)},
    {"DDE:CALC_TARA", FieldType::Real, 8, offsetof(DDECRASE, CALC_TARA)},
    {"DDE:DOCDNUMBER", FieldType::String, 12, offsetof(DDECRASE, DOCDNUMBER)},
    {"DDE:DOCOUT", FieldType::String, 30, offsetof(DDECRASE, DOCOUT)},
    {"DDE:PRIVAT_IN", FieldType::String, 30, offsetof(DDECRASE, PRIVAT_IN)},
}};
// KEY_DATE {1, 0} puts DATE before DOCID, and KEY_HOST {1, 9} pairs DATE with PRV_IDX at position
// 9. Inserting a field among the first ten would silently move both keys onto different fields.
const std::array<KeyDesc, 4> kDDECRASEKeys{{
    KeyDesc{"DDE:KEY_DOCID", 1, {0}, true, false, false},
    KeyDesc{"DDE:KEY_PRV", 1, {9}, false, false, false},
    KeyDesc{"DDE:KEY_DATE", 2, {1, 0}, false, false, false},
    KeyDesc{"DDE:KEY_HOST", 2, {1, 9}, false, false, false},
}};
// 488 is the sum of all 22 widths, including the 120-character DDE:SUMMA_STR. Among the keyed
// layouts, only FIRMA's 911 is larger.
const RecordLayout kDDECRASELayout{"DDECRASE", "DDE", "\\DDECRASE.DAT", TableDriver::Isam, kDDECRASEFields, kDDECRASEKeys, sizeof(DDECRASE), 488};

// DECRASE
const std::array<FieldDesc, 17> kDECRASEFields{{
    {"DEC:NUMBER", FieldType::Long, 4, offsetof(DECRASE, NUMBER)},
    {"DEC:SKLAD", FieldType::String, 25, offsetof(DECRASE, SKLAD)},
    {"DEC:DOCID", FieldType::Long, 4, offsetof(DECRASE, DOCID)},
    {"DEC:DATE", FieldType::Long, 4, offsetof(DECRASE, DATE)},
    {"DEC:TIME", FieldType::Long, 4, offsetof(DECRASE, TIME)},
    {"DEC:SUMMA", FieldType::Real, 8, offsetof(DECRASE, SUMMA)},
    {"DEC:SUMMA1", FieldType::Real, 8, offsetof(DECRASE, SUMMA1)},
    {"DEC:PRICE", FieldType::Real, 8, offsetof(DECRASE, PRICE)},
    {"DEC:PRICE_IN", FieldType::Real, 8, offsetof(DECRASE, PRICE_IN)},
    {"DEC:PRICE_OUT", FieldType::Real, 8, offsetof(DECRASE, PRICE_OUT)},
    {"DEC:CALC", FieldType::Real, 8, offsetof(DECRASE, CALC)},
    {"DEC:CALC1", FieldType::Real, 8, offsetof(DECRASE, CALC1)},
    {"DEC:CALC_UNIT", FieldType::Short, 2, offsetof(DECRASE, CALC_UNIT)},
    {"DEC:UNIT", FieldType::String, 6, offsetof(DECRASE, UNIT)},
    {"DEC:UNIT1", FieldType::String, 6, offsetof(DECRASE, UNIT1)},
    {"DEC:NAME", FieldType::String, 30, offsetof(DECRASE, NAME)},
    {"DEC:PRV_IDX", FieldType::Short, 2, offsetof(DECRASE, PRV_IDX)},
}};
// KEY_PART {3, 1, 15, 8, 9, 7} is DATE, SKLAD, NAME, PRICE_IN, PRICE_OUT, PRICE. It is KEY_HOST's
// {1, 15, 8, 9} with a date put in front and PRICE added at the end, so moving any of these fields
// affects both keys.
const std::array<KeyDesc, 6> kDECRASEKeys{{
    KeyDesc{"DEC:KEY_HOST", 4, {1, 15, 8, 9}, false, false, false},
    KeyDesc{"DEC:KEY_PRIV", 1, {16}, false, false, false},
    KeyDesc{"DEC:KEY_DOCID", 1, {2}, false, false, false},
    KeyDesc{"DEC:KEY_DATE", 1, {3}, false, false, false},
    KeyDesc{"DEC:KEY_NAME", 1, {15}, false, false, false},
    KeyDesc{"DEC:KEY_PART", 6, {3, 1, 15, 8, 9, 7}, false, false, false},
}};
// 143 = 4+25+4+4+4 plus seven 8-byte reals (56) plus 2+6+6+30+2.
const RecordLayout kDECRASELayout{"DECRASE", "DEC", "\\DECRASE.DAT", TableDriver::Isam, kDECRASEFields, kDECRASEKeys, sizeof(DECRASE), 143};

// IINCRASE
const std::array<FieldDesc, 11> kIINCRASEFields{{
    {"IIN:DOCID", FieldType::Long, 4, offsetof(IINCRASE, DOCID)},
    {"IIN:DATE", FieldType::Long, 4, offsetof(IINCRASE, DATE)},
    {"IIN:TIME", FieldType::Long, 4, offsetof(IINCRASE, TIME)},
    {"IIN:DOCNUMBER", FieldType::String, 8, offsetof(IINCRASE, DOCNUMBER)},
    {"IIN:SUMMA", FieldType::Real, 8, offsetof(IINCRASE, SUMMA)},
    {"IIN:SUMMA1", FieldType::Real, 8, offsetof(IINCRASE, SUMMA1)},
    {"IIN:DATE_RET", FieldType::Long, 4, offsetof(IINCRASE, DATE_RET)},
    {"IIN:DOCUMENT", FieldType::String, 30, offsetof(IINCRASE, DOCUMENT)},
    {"IIN:DESCRIPTOR", FieldType::String, 30, offsetof(IINCRASE, DESCRIPTOR)},
    {"IIN:PRV_IDX", FieldType::Short, 2, offsetof(IINCRASE, PRV_IDX)},
    {"IIN:PERCENT", FieldType::Real, 8, offsetof(IINCRASE, PERCENT)},
}};
// These are the same three keys as DDECRASE, with PRV_IDX again at position 9. IINCRASE's eleven
// fields match DDECRASE's first eleven in name suffix, type and width, and the list stops before
// AUTO_D.
const std::array<KeyDesc, 3> kIINCRASEKeys{{
    KeyDesc{"IIN:KEY_DOCID", 1, {0}, true, false, false},
    KeyDesc{"IIN:KEY_PRV", 1, {9}, false, false, false},
    KeyDesc{"IIN:KEY_DATE", 2, {1, 0}, false, false, false},
}};
// 110 equals DDECRASE's packed length up to PERCENT: 4+4+4+8+8+8+4+30+30+2+8.
const RecordLayout kIINCRASELayout{"IINCRASE", "IIN", "\\IINCRASE.DAT", TableDriver::Isam, kIINCRASEFields, kIINCRASEKeys, sizeof(IINCRASE), 110};

// INCRASE
const std::array<FieldDesc, 15> kINCRASEFields{{
    {"INC:NUMBER", FieldType::Long, 4, offsetof(INCRASE, NUMBER)},
    {"INC:SKLAD", FieldType::String, 25, offsetof(INCRASE, SKLAD)},
    {"INC:DOCID", FieldType::Long, 4, offsetof(INCRASE, DOCID)},
    {"INC:DATE", FieldType::Long, 4, offsetof(INCRASE, DATE)},
    {"INC:TIME", FieldType::Long, 4, offsetof(INCRASE, TIME)},
    {"INC:SUMMA", FieldType::Real, 8, offsetof(INCRASE, SUMMA)},
    {"INC:PRICE1", FieldType::Real, 8, offsetof(INCRASE, PRICE1)},
    {"INC:PRICE", FieldType::Real, 8, offsetof(INCRASE, PRICE)},
    {"INC:CALC", FieldType::Real, 8, offsetof(INCRASE, CALC)},
    {"INC:CALC1", FieldType::Real, 8, offsetof(INCRASE, CALC1)},
    {"INC:CALC_UNIT", FieldType::Short, 2, offsetof(INCRASE, CALC_UNIT)},
    {"INC:UNIT", FieldType::String, 6, offsetof(INCRASE, UNIT)},
    {"INC:UNIT1", FieldType::String, 6, offsetof(INCRASE, UNIT1)},
    {"INC:NAME", FieldType::String, 30, offsetof(INCRASE, NAME)},
    {"INC:PRV_IDX", FieldType::Short, 2, offsetof(INCRASE, PRV_IDX)},
}};
// KEY_HOST {1, 13, 7, 6} takes PRICE (7) before PRICE1 (6), although PRICE1 comes first in this
// field list. VINAP's and DECRASE's price pairs use ascending positions instead. KEY_PART here has
// five components, with no trailing price.
const std::array<KeyDesc, 6> kINCRASEKeys{{
    KeyDesc{"INC:KEY_HOST", 4, {1, 13, 7, 6}, false, false, false},
    KeyDesc{"INC:KEY_PRIV", 1, {14}, false, false, false},
    KeyDesc{"INC:KEY_DOCID", 1, {2}, false, false, false},
    KeyDesc{"INC:KEY_DATE", 1, {3}, false, false, false},
    KeyDesc{"INC:KEY_PART", 5, {3, 1, 13, 7, 6}, false, false, false},
    KeyDesc{"INC:KEY_NAME", 1, {13}, false, false, false},
}};
// 127 = 4+25+4+4+4 plus five 8-byte reals (40) plus 2+6+6+30+2.
const RecordLayout kINCRASELayout{"INCRASE", "INC", "\\INCRASE.DAT", TableDriver::Isam, kINCRASEFields, kINCRASEKeys, sizeof(INCRASE), 127};

// KASSA
const std::array<FieldDesc, 16> kKASSAFields{{
    {"KAS:ID", FieldType::Long, 4, offsetof(KASSA, ID)},
    {"KAS:NUMBER", FieldType::String, 8, offsetof(KASSA, NUMBER)},
    {"KAS:PRV_IDX", FieldType::Short, 2, offsetof(KASSA, PRV_IDX)},
    {"KAS:NAME", FieldType::String, 30, offsetof(KASSA, NAME)},
    {"KAS:NAME1", FieldType::String, 30, offsetof(KASSA, NAME1)},
    {"KAS:NAME2", FieldType::String, 30, offsetof(KASSA, NAME2)},
    {"KAS:DATE", FieldType::Long, 4, offsetof(KASSA, DATE)},
    {"KAS:KASNUMBER", FieldType::Long, 4, offsetof(KASSA, KASNUMBER)},
    {"KAS:DATE_RET", FieldType::Long, 4, offsetof(KASSA, DATE_RET)},
    {"KAS:SUMMA", FieldType::Real, 8, offsetof(KASSA, SUMMA)},
    {"KAS:SUMMA1", FieldType::Real, 8, offsetof(KASSA, SUMMA1)},
    {"KAS:DOCUMENT", FieldType::String, 30, offsetof(KASSA, DOCUMENT)},
    {"KAS:DESCRIPTOR", FieldType::String, 30, offsetof(KASSA, DESCRIPTOR)},
    {"KAS:PERCENT", FieldType::Real, 8, offsetof(KASSA, PERCENT)},
    {"KAS:KKM", FieldType::Byte, 1, offsetof(KASSA, KKM)},
    {"KAS:LOGICAL", FieldType::Byte, 1, offsetof(KASSA, LOGICAL)},
}};
// KEY_ID comes last among the keys, yet covers position 0, KAS:ID. It is the only KASSA key with
// flags set: the first and the third. KEY_DATE is DATE (6), then NAME (3).
const std::array<KeyDesc, 4> kKASSAKeys{{
    KeyDesc{"KAS:KEY_PRV_IDX", 1, {2}, false, false, false},
    KeyDesc{"KAS:KEY_NAME", 1, {3}, false, false, false},
    KeyDesc{"KAS:KEY_DATE", 2, {6, 3}, false, false, false},
    KeyDesc{"KAS:KEY_ID", 1, {0}, true, false, true},
}};
// 202 = 4+8+2 plus three 30-character names (90) plus 4+4+4+8+8+30+30+8+1+1. The Byte fields KKM
// and LOGICAL add one byte each.
const RecordLayout kKASSALayout{"KASSA", "KAS", "\\KASSA.DAT", TableDriver::Isam, kKASSAFields, kKASSAKeys, sizeof(KASSA), 202};

// NKASSA
const std::array<FieldDesc, 4> kNKASSAFields{{
    {"NKA:NUMBER", FieldType::Long, 4, offsetof(NKASSA, NUMBER)},
    {"NKA:NAME", FieldType::String, 20, offsetof(NKASSA, NAME)},
    {"NKA:SUMMA_I", FieldType::Real, 8, offsetof(NKASSA, SUMMA_I)},
    {"NKA:SUMMA_D", FieldType::Real, 8, offsetof(NKASSA, SUMMA_D)},
}};
// Only KEY_NUMBER has its first flag set. KEY_NAME, over the 20-character name, has no flags set.
const std::array<KeyDesc, 2> kNKASSAKeys{{
    KeyDesc{"NKA:KEY_NUMBER", 1, {0}, true, false, false},
    KeyDesc{"NKA:KEY_NAME", 1, {1}, false, false, false},
}};
// 40 = 4 + 20 + 8 + 8.
const RecordLayout kNKASSALayout{"NKASSA", "NKA", "\\NKASSA.DAT", TableDriver::Isam, kNKASSAFields, kNKASSAKeys, sizeof(NKASSA), 40};

// PKASSA
const std::array<FieldDesc, 4> kPKASSAFields{{
    {"PKA:ID", FieldType::Long, 4, offsetof(PKASSA, ID)},
    {"PKA:DATE", FieldType::Long, 4, offsetof(PKASSA, DATE)},
    {"PKA:SUMMA_CALC", FieldType::Real, 8, offsetof(PKASSA, SUMMA_CALC)},
    {"PKA:SUMMA_REAL", FieldType::Real, 8, offsetof(PKASSA, SUMMA_REAL)},
}};
// All three keys have the third flag set. Only the combined key {0, 1}, ID then DATE, also has the
// first flag; the single-field keys on ID and on DATE do not.
const std::array<KeyDesc, 3> kPKASSAKeys{{
    KeyDesc{"PKA:KEY_ID", 1, {0}, false, false, true},
    KeyDesc{"PKA:KEY_DATE", 1, {1}, false, false, true},
    KeyDesc{"PKA:KEY_ID_DATE", 2, {0, 1}, true, false, true},
}};
// 24 = 4 + 4 + 8 + 8.
const RecordLayout kPKASSALayout{"PKASSA", "PKA", "\\PKASSA.DAT", TableDriver::Isam, kPKASSAFields, kPKASSAKeys, sizeof(PKASSA), 24};

// TYPEID
const std::array<FieldDesc, 4> kTYPEIDFields{{
    {"TYP:GROUP", FieldType::String, 30, offsetof(TYPEID, GROUP)},
    {"TYP:KASNUMBER", FieldType::Long, 4, offsetof(TYPEID, KASNUMBER)},
    {"TYP:SUMMA_I", FieldType::Real, 8, offsetof(TYPEID, SUMMA_I)},
    {"TYP:SUMMA_D", FieldType::Real, 8, offsetof(TYPEID, SUMMA_D)},
}};
// Despite its name, the single key is KASNUMBER (1), then GROUP (0): the four-byte number ranks
// first and the 30-character string second.
const std::array<KeyDesc, 1> kTYPEIDKeys{{
    KeyDesc{"TYP:KEY_NAME", 2, {1, 0}, false, false, false},
}};
// 50 = 30 + 4 + 8 + 8.
const RecordLayout kTYPEIDLayout{"TYPEID", "TYP", "\\TYPEID.DAT", TableDriver::Isam, kTYPEIDFields, kTYPEIDKeys, sizeof(TYPEID), 50};

// PRIVAT
const std::array<FieldDesc, 19> kPRIVATFields{{
    {"PRI:NAME_IDX", FieldType::Short, 2, offsetof(PRIVAT, NAME_IDX)},
    {"PRI:DATE", FieldType::Long, 4, offsetof(PRIVAT, DATE)},
    {"PRI:TELEPH", FieldType::String, 12, offsetof(PRIVAT, TELEPH)},
    {"PRI:ADRESS", FieldType::String, 30, offsetof(PRIVAT, ADRESS)},
    {"PRI:NAME", FieldType::String, 30, offsetof(PRIVAT, NAME)},
    {"PRI:GROUP", FieldType::String, 20, offsetof(PRIVAT, GROUP)},
    {"PRI:DOCUMENT", FieldType::String, 30, offsetof(PRIVAT, DOCUMENT)},
    {"PRI:DOCUMENT1", FieldType::String, 30, offsetof(PRIVAT, DOCUMENT1)},
    {"PRI:DOCUMENT2", FieldType::String, 30, offsetof(PRIVAT, DOCUMENT2)},
    {"PRI:GROUP_LOG", FieldType::Byte, 1, offsetof(PRIVAT, GROUP_LOG)},
    {"PRI:SUMMA_D", FieldType::Real, 8, offsetof(PRIVAT, SUMMA_D)},
    {"PRI:SUMMA_I", FieldType::Real, 8, offsetof(PRIVAT, SUMMA_I)},
    {"PRI:PERCENT", FieldType::Real, 8, offsetof(PRIVAT, PERCENT)},
    {"PRI:DESCRIPT1", FieldType::String, 30, offsetof(PRIVAT, DESCRIPT1)},
    {"PRI:DESCRIPT2", FieldType::String, 30, offsetof(PRIVAT, DESCRIPT2)},
    {"PRI:DESCRIPT3", FieldType::String, 30, offsetof(PRIVAT, DESCRIPT3)},
    {"PRI:DESCRIPT4", FieldType::String, 30, offsetof(PRIVAT, DESCRIPT4)},
    {"PRI:DESCRIPT5", FieldType::String, 30, offsetof(PRIVAT, DESCRIPT5)},
    {"PRI:DESCRIPT6", FieldType::String, 30, offsetof(PRIVAT, DESCRIPT6)},
}};
// KEY_NAME_IDX, over the 2-byte PRI:NAME_IDX, has the first flag set. KEY_NAME uses position 4,
// PRI:NAME, because DATE, TELEPH and ADRESS come before it.
const std::array<KeyDesc, 2> kPRIVATKeys{{
    KeyDesc{"PRI:KEY_NAME_IDX", 1, {0}, true, false, false},
    KeyDesc{"PRI:KEY_NAME", 1, {4}, false, false, false},
}};
// 393 = 2+4+12+30+30+20+30+30+30+1+8+8+8 plus six 30-character DESCRIPT fields (180).
const RecordLayout kPRIVATLayout{"PRIVAT", "PRI", "\\PRIVAT.DAT", TableDriver::Isam, kPRIVATFields, kPRIVATKeys, sizeof(PRIVAT), 393};

// DESCRIPTOR
const std::array<FieldDesc, 8> kDESCRIPTORFields{{
    {"DES:ID", FieldType::Long, 4, offsetof(DESCRIPTOR, ID)},
    {"DES:TYP", FieldType::Byte, 1, offsetof(DESCRIPTOR, TYP)},
    {"DES:NAME_LONG1", FieldType::String, 75, offsetof(DESCRIPTOR, NAME_LONG1)},
    {"DES:NAME_LONG2", FieldType::String, 75, offsetof(DESCRIPTOR, NAME_LONG2)},
    {"DES:NAME_LONG3", FieldType::String, 75, offsetof(DESCRIPTOR, NAME_LONG3)},
    {"DES:NAME_LONG4", FieldType::String, 75, offsetof(DESCRIPTOR, NAME_LONG4)},
    {"DES:NAME_SHORT1", FieldType::String, 20, offsetof(DESCRIPTOR, NAME_SHORT1)},
    {"DES:NAME_SHORT2", FieldType::String, 20, offsetof(DESCRIPTOR, NAME_SHORT2)},
}};
// The key is TYP (1, one byte), then ID (0, four bytes), the reverse of field order. Its third
// flag is set.
const std::array<KeyDesc, 1> kDESCRIPTORKeys{{
    KeyDesc{"DES:KEY_TYP_ID", 2, {1, 0}, false, false, true},
}};
// The file name DESCRIPT.DAT is shorter than the label. 345 = 4 + 1 plus four 75-character names
// (300) plus two 20-character names (40).
const RecordLayout kDESCRIPTORLayout{"DESCRIPTOR", "DES", "\\DESCRIPT.DAT", TableDriver::Isam, kDESCRIPTORFields, kDESCRIPTORKeys, sizeof(DESCRIPTOR), 345};

// TEMPLST
const std::array<FieldDesc, 6> kTEMPLSTFields{{
    {"TEM1:NUMBER", FieldType::Short, 2, offsetof(TEMPLST, NUMBER)},
    {"TEM1:TYPE", FieldType::String, 8, offsetof(TEMPLST, TYPE)},
    {"TEM1:NAME", FieldType::String, 120, offsetof(TEMPLST, NAME)},
    {"TEM1:FONTNUMBER", FieldType::Byte, 1, offsetof(TEMPLST, FONTNUMBER)},
    {"TEM1:ALBUM", FieldType::Byte, 1, offsetof(TEMPLST, ALBUM)},
    {"TEM1:LABEL", FieldType::String, 1, offsetof(TEMPLST, LABEL)},
}};
// KEY_DOC is TYPE (1), then NUMBER (0). It is the only key in this catalogue whose second flag is
// set; its third flag is set as well.
const std::array<KeyDesc, 1> kTEMPLSTKeys{{
    KeyDesc{"TEM1:KEY_DOC", 2, {1, 0}, false, true, true},
}};
// The prefix TEM1 keeps these names apart from TEMHEAD's TEM:LIST. 133 = 2+8+120+1+1+1.
const RecordLayout kTEMPLSTLayout{"TEMPLST", "TEM1", "\\TEMPLST.DAT", TableDriver::Isam, kTEMPLSTFields, kTEMPLSTKeys, sizeof(TEMPLST), 133};

// MREPORT
const std::array<FieldDesc, 2> kMREPORTFields{{
    {"MRE:LIST", FieldType::String, 160, offsetof(MREPORT, LIST)},
    {"MRE:ID", FieldType::Long, 4, offsetof(MREPORT, ID)},
}};
// The key uses ID at position 1, which comes after the 160-character list at position 0.
const std::array<KeyDesc, 1> kMREPORTKeys{{
    KeyDesc{"MRE:KEY_ID", 1, {1}, false, false, true},
}};
// 164 = 160 + 4.
const RecordLayout kMREPORTLayout{"MREPORT", "MRE", "\\MREPORT.DAT", TableDriver::Isam, kMREPORTFields, kMREPORTKeys, sizeof(MREPORT), 164};

// FIRMA
const std::array<FieldDesc, 28> kFIRMAFields{{
    {"FIR:NAME", FieldType::String, 45, offsetof(FIRMA, NAME)},
    {"FIR:ADRESS", FieldType::String, 45, offsetof(FIRMA, ADRESS)},
    {"FIR:DOCUMENT", FieldType::String, 45, offsetof(FIRMA, DOCUMENT)},
    {"FIR:DOCUMENT1", FieldType::String, 45, offsetof(FIRMA, DOCUMENT1)},
    {"FIR:PASPORT", FieldType::String, 45, offsetof(FIRMA, PASPORT)},
    {"FIR:PASPORT1", FieldType::String, 45, offsetof(FIRMA, PASPORT1)},
    {"FIR:TPHONE", FieldType::String, 12, offsetof(FIRMA, TPHONE)},
    {"FIR:FIO", FieldType::String, 45, offsetof(FIRMA, FIO)},
    {"FIR:PASSWORD", FieldType::String, 16, offsetof(FIRMA, PASSWORD)},
    {"FIR:PASSWORD0", FieldType::String, 16, offsetof(FIRMA, PASSWORD0)},
    {"FIR:PASSWORD1", FieldType::String, 16, offsetof(FIRMA, PASSWORD1)},
    {"FIR:PASSWORD2", FieldType::String, 16, offsetof(FIRMA, PASSWORD2)},
    {"FIR:STRINGVAR1", FieldType::String, 45, offsetof(FIRMA, STRINGVAR1)},
    {"FIR:STRINGVAR2", FieldType::String, 45, offsetof(FIRMA, STRINGVAR2)},
    {"FIR:STRINGVAR3", FieldType::String, 45, offsetof(FIRMA, STRINGVAR3)},
    {"FIR:STRINGVAR4", FieldType::String, 45, offsetof(FIRMA, STRINGVAR4)},
    {"FIR:STRINGVAR5", FieldType::String, 45, offsetof(FIRMA, STRINGVAR5)},
    {"FIR:STRINGVAR6", FieldType::String, 45, offsetof(FIRMA, STRINGVAR6)},
    {"FIR:STRINGVAR7", FieldType::String, 45, offsetof(FIRMA, STRINGVAR7)},
    {"FIR:STRINGVAR8", FieldType::String, 45, offsetof(FIRMA, STRINGVAR8)},
    {"FIR:STRINGV1", FieldType::String, 20, offsetof(FIRMA, STRINGV1)},
    {"FIR:STRINGV2", FieldType::String, 20, offsetof(FIRMA, STRINGV2)},
    {"FIR:STRINGV3", FieldType::String, 20, offsetof(FIRMA, STRINGV3)},
    {"FIR:STRINGV4", FieldType::String, 20, offsetof(FIRMA, STRINGV4)},
    {"FIR:STRINGV5", FieldType::String, 20, offsetof(FIRMA, STRINGV5)},
    {"FIR:STRINGV6", FieldType::String, 20, offsetof(FIRMA, STRINGV6)},
    {"FIR:STRINGV7", FieldType::String, 20, offsetof(FIRMA, STRINGV7)},
    {"FIR:STRINGV8", FieldType::String, 20, offsetof(FIRMA, STRINGV8)},
}};
// There is a single key, on the first field, FIR:NAME, with no flags set.
const std::array<KeyDesc, 1> kFIRMAKeys{{
    KeyDesc{"FIR:KEY_NAME", 1, {0}, false, false, false},
}};
// Unlike every other keyed layout, the path is the bare text FIRMA, with no leading backslash and
// no .DAT extension. 911 = six 45-character fields (270) + 12 + 45 + four 16-character passwords
// (64) + eight 45-character STRINGVARs (360) + eight 20-character STRINGVs (160).
const RecordLayout kFIRMALayout{"FIRMA", "FIR", "FIRMA", TableDriver::Isam, kFIRMAFields, kFIRMAKeys, sizeof(FIRMA), 911};

// GOODGRP
const std::array<FieldDesc, 1> kGOODGRPFields{{
    {"GOO:GROUP", FieldType::String, 25, offsetof(GOODGRP, GROUP)},
}};
// There is one field, and the one key covers it.
const std::array<KeyDesc, 1> kGOODGRPKeys{{
    KeyDesc{"GOO:KEY_GROUP", 1, {0}, false, false, false},
}};
// The prefix GOO is distinct from GOOD's GOO1. The length 25 is the width of the single field.
const RecordLayout kGOODGRPLayout{"GOODGRP", "GOO", "\\GOODGRP.DAT", TableDriver::Isam, kGOODGRPFields, kGOODGRPKeys, sizeof(GOODGRP), 25};

// SKLAD
const std::array<FieldDesc, 5> kSKLADFields{{
    {"SKL:NAME", FieldType::String, 25, offsetof(SKLAD, NAME)},
    {"SKL:NAME_SHORT", FieldType::String, 2, offsetof(SKLAD, NAME_SHORT)},
    {"SKL:SUMMA", FieldType::Real, 8, offsetof(SKLAD, SUMMA)},
    {"SKL:SUMMA_I", FieldType::Real, 8, offsetof(SKLAD, SUMMA_I)},
    {"SKL:SUMMA_D", FieldType::Real, 8, offsetof(SKLAD, SUMMA_D)},
}};
// The key is on SKL:NAME, at position 0, 25 characters, with no flags set.
const std::array<KeyDesc, 1> kSKLADKeys{{
    KeyDesc{"SKL:KEY_NAME", 1, {0}, false, false, false},
}};
// 51 = 25 + 2 + 8 + 8 + 8.
const RecordLayout kSKLADLayout{"SKLAD", "SKL", "\\SKLAD.DAT", TableDriver::Isam, kSKLADFields, kSKLADKeys, sizeof(SKLAD), 51};

// ASCLIST
const std::array<FieldDesc, 1> kASCLISTFields{{
    {"ASC:LIST", FieldType::String, 255, offsetof(ASCLIST, LIST)},
}};
// Ascii layouts pass an empty key span, so code that walks keys finds none. The single
// 255-character LIST field spans the whole record, and the length 255 is that width. This path is
// relative and has no leading backslash.
const RecordLayout kASCLISTLayout{"ASCLIST", "ASC", "EXPORT\\ASCLISTG.CSV", TableDriver::Ascii, kASCLISTFields, std::span<const KeyDesc>{}, sizeof(ASCLIST), 255};

// TEMHEAD
const std::array<FieldDesc, 1> kTEMHEADFields{{
    {"TEM:LIST", FieldType::String, 255, offsetof(TEMHEAD, LIST)},
}};
// This has the same shape as ASCLIST, but the path argument is an empty string.
const RecordLayout kTEMHEADLayout{"TEMHEAD", "TEM", "", TableDriver::Ascii, kTEMHEADFields, std::span<const KeyDesc>{}, sizeof(TEMHEAD), 255};

// BATFILE
const std::array<FieldDesc, 1> kBATFILEFields{{
    {"BAT:LIST", FieldType::String, 255, offsetof(BATFILE, LIST)},
}};
// This is a third Ascii layout of the same shape, also with an empty path argument.
const RecordLayout kBATFILELayout{"BATFILE", "BAT", "", TableDriver::Ascii, kBATFILEFields, std::span<const KeyDesc>{}, sizeof(BATFILE), 255};

// kAll holds all 24 layouts: the 21 Isam ones in declaration order, then the three Ascii ones.
// Adding a layout needs both a new pointer and a larger size. A size bigger than the initializer
// list would leave trailing null pointers, which findLayout dereferences.
const std::array<const RecordLayout*, 24> kAll{{&kASSORTLayout, &kGOODLayout, &kVINAPLayout, &kLSTTYPESLayout, &kNDSLayout, &kVALUTALayout, &kDDECRASELayout, &kDECRASELayout, &kIINCRASELayout, &kINCRASELayout, &kKASSALayout, &kNKASSALayout, &kPKASSALayout, &kTYPEIDLayout, &kPRIVATLayout, &kDESCRIPTORLayout, &kTEMPLSTLayout, &kMREPORTLayout, &kFIRMALayout, &kGOODGRPLayout, &kSKLADLayout, &kASCLISTLayout, &kTEMHEADLayout, &kBATFILELayout}};

} // namespace

// Each record type's layout() returns a reference to its static constant, the same object whose
// address sits in kAll. Comparing &T::layout() with a pointer from allLayouts or findLayout is
// therefore an identity test.
const RecordLayout& ASSORT::layout() { return kASSORTLayout; }
const RecordLayout& GOOD::layout() { return kGOODLayout; }
const RecordLayout& VINAP::layout() { return kVINAPLayout; }
const RecordLayout& LSTTYPES::layout() { return kLSTTYPESLayout; }
const RecordLayout& NDS::layout() { return kNDSLayout; }
const RecordLayout& VALUTA::layout() { return kVALUTALayout; }
const RecordLayout& DDECRASE::layout() { return kDDECRASELayout; }
const RecordLayout& DECRASE::layout() { return kDECRASELayout; }
const RecordLayout& IINCRASE::layout() { return kIINCRASELayout; }
const RecordLayout& INCRASE::layout() { return kINCRASELayout; }
const RecordLayout& KASSA::layout() { return kKASSALayout; }
const RecordLayout& NKASSA::layout() { return kNKASSALayout; }
const RecordLayout& PKASSA::layout() { return kPKASSALayout; }
const RecordLayout& TYPEID::layout() { return kTYPEIDLayout; }
const RecordLayout& PRIVAT::layout() { return kPRIVATLayout; }
const RecordLayout& DESCRIPTOR::layout() { return kDESCRIPTORLayout; }
const RecordLayout& TEMPLST::layout() { return kTEMPLSTLayout; }
const RecordLayout& MREPORT::layout() { return kMREPORTLayout; }
const RecordLayout& FIRMA::layout() { return kFIRMALayout; }
const RecordLayout& GOODGRP::layout() { return kGOODGRPLayout; }
const RecordLayout& SKLAD::layout() { return kSKLADLayout; }
// The Ascii types get layout() the same way. Their key spans are empty, so callers must not assume
// that a first key exists.
const RecordLayout& ASCLIST::layout() { return kASCLISTLayout; }
const RecordLayout& TEMHEAD::layout() { return kTEMHEADLayout; }
const RecordLayout& BATFILE::layout() { return kBATFILELayout; }

// Returns a view over kAll. The array has static storage, so the span stays valid for the whole
// program and lists layouts in kAll's order.
std::span<const RecordLayout* const> allLayouts() { return kAll; }

// Looks a layout up by its label, such as ASSORT or LSTTYPES, not by prefix or file name. For
// example, LISTTYPE finds nothing, because that is only the file name.
const RecordLayout* findLayout(std::string_view label)
{
    // A linear scan over 24 entries. All labels are distinct, so the first match is the only one.
    for (const RecordLayout* l : kAll) {
        // The comparison is the one platform::equalsNoCaseAscii makes between the stored label and
        // the requested one.
        if (platform::equalsNoCaseAscii(l->label, label))
            return l;
    }
    // An unknown label yields nullptr, which callers must check. keyedTable, for instance, prints
    // "no table" and returns null.
    return nullptr;
}

} // namespace zolvar::store
