/*
 * Declares one plain record struct per table label, each with a static layout() that returns the
 * platform::RecordLayout describing it, plus allLayouts() and findLayout() to reach those layouts
 * by catalogue position or by label. DataStore makes one Table<Record> per struct in its
 * makeTables list and keys it by layout().label. It then walks allLayouts() to fix the order in
 * which its tables are renamed and closed. Every field has a {} initializer, so a default-built
 * record starts with zero numbers and default-constructed strings.
 */
#pragma once

// Record structs of every table, one per table label, fields in record order.
// The layout each struct stands for (names, types, widths, keys) is in the descriptor
// returned by its static desc(); catalogue.cpp holds the one copy of those descriptors.

#include "platform/record_layout.h"
#include "runtime/fixed_string.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace zolvar::store {

/** ASSORT (ASS:) — goods cards. */
struct ASSORT {
    // ASSID has the same name and std::int32_t type as GOOD::ASSID, and both structs carry it as
    // their first field.
    std::int32_t ASSID{};
    runtime::FixedString<30> NAME{};
    runtime::FixedString<6> UNIT2{};
    runtime::FixedString<6> UNIT3{};
    std::int16_t CALC2{};
    std::int16_t CALC3{};
    runtime::FixedString<20> STATE{};
    // GROUP is 25 wide, like GOODGRP::GROUP, SKLAD::NAME and the SKLAD fields of VINAP, DECRASE
    // and INCRASE.
    runtime::FixedString<25> GROUP{};
    double PRICE{};
    double PRICE1{};
    double PRICE2{};
    // Static, so it needs no record: DataStore uses the label of the returned layout as the key of
    // its table map and its defaultFileName to build the table's file name.
    static const platform::RecordLayout& layout();
};

/** GOOD (GOO1:) — extended goods texts. */
struct GOOD {
    std::int32_t ASSID{};
    // LABEL is one character wide, like NDS::LETTER, VALUTA::VALUTA and TEMPLST::LABEL.
    runtime::FixedString<1> LABEL{};
    runtime::FixedString<75> LONGNAME{};
    runtime::FixedString<45> DESCRIPT1{};
    runtime::FixedString<45> DESCRIPT2{};
    runtime::FixedString<30> EXTNAME1{};
    runtime::FixedString<30> EXTNAME2{};
    double EXTPRICE1{};
    double EXTPRICE2{};
    double EXTPRICE3{};
    double EXTPRICE4{};
    static const platform::RecordLayout& layout();
};

/** VINAP (VIN:) — stock on hand. */
struct VINAP {
    // VINAP, DECRASE and INCRASE all open with the same two fields: an int32 NUMBER, then a
    // 25-wide SKLAD.
    std::int32_t NUMBER{};
    runtime::FixedString<25> SKLAD{};
    std::int32_t DATE{};
    double SUMMA{};
    double SUMMA1{};
    double PRICE{};
    double PRICE1{};
    double CALC{};
    double CALC1{};
    // CALC_UNIT is an int16, while CALC and CALC1 just above it are doubles.
    std::int16_t CALC_UNIT{};
    runtime::FixedString<6> UNIT{};
    runtime::FixedString<6> UNIT1{};
    runtime::FixedString<30> NAME{};
    static const platform::RecordLayout& layout();
};

/** LSTTYPES (LIS:) — pick lists. */
struct LSTTYPES {
    runtime::FixedString<30> NAME{};
    // GROUP_ID is one unsigned byte, so it holds 0 to 255.
    std::uint8_t GROUP_ID{};
    static const platform::RecordLayout& layout();
};

/** NDS (NDS:) — VAT rates. */
struct NDS {
    // C++ lets a non-static data member share its class's name only while the class has no
    // user-declared constructor, so adding a constructor to NDS would make this field ill-formed.
    // Inside the struct the name NDS means this field, so the type must be written struct NDS
    // there.
    double NDS{};
    runtime::FixedString<1> LETTER{};
    static const platform::RecordLayout& layout();
};

/** VALUTA (VAL:) — currency rates. */
struct VALUTA {
    // The same rule as NDS::NDS holds here: VALUTA must keep no user-declared constructor while
    // this field keeps the class's name.
    runtime::FixedString<1> VALUTA{};
    std::int32_t DATE{};
    runtime::FixedString<16> NAME{};
    double CURS{};
    static const platform::RecordLayout& layout();
};

/** DDECRASE (DDE:) — sales document headers. */
struct DDECRASE {
    // DECRASE carries a DOCID field of the same int32 type.
    std::int32_t DOCID{};
    std::int32_t DATE{};
    std::int32_t TIME{};
    runtime::FixedString<8> DOCNUMBER{};
    double SUMMA{};
    double SUMMA1{};
    std::int32_t DATE_RET{};
    runtime::FixedString<30> DOCUMENT{};
    runtime::FixedString<30> DESCRIPTOR{};
    std::int16_t PRV_IDX{};
    double PERCENT{};
    runtime::FixedString<30> AUTO_D{};
    runtime::FixedString<16> AUTO_P{};
    runtime::FixedString<30> AUTO_F{};
    runtime::FixedString<30> DRIVER{};
    runtime::FixedString<60> LOADER{};
    runtime::FixedString<12> COD{};
    // SUMMA_STR, at 120 characters, is the widest field of the struct.
    runtime::FixedString<120> SUMMA_STR{};
    double CALC_TARA{};
    runtime::FixedString<12> DOCDNUMBER{};
    runtime::FixedString<30> DOCOUT{};
    runtime::FixedString<30> PRIVAT_IN{};
    static const platform::RecordLayout& layout();
};

/** DECRASE (DEC:) — sales document lines. */
struct DECRASE {
    std::int32_t NUMBER{};
    runtime::FixedString<25> SKLAD{};
    std::int32_t DOCID{};
    std::int32_t DATE{};
    std::int32_t TIME{};
    double SUMMA{};
    double SUMMA1{};
    double PRICE{};
    double PRICE_IN{};
    double PRICE_OUT{};
    double CALC{};
    double CALC1{};
    std::int16_t CALC_UNIT{};
    runtime::FixedString<6> UNIT{};
    runtime::FixedString<6> UNIT1{};
    runtime::FixedString<30> NAME{};
    // An int16 PRV_IDX appears in DDECRASE, DECRASE, IINCRASE, INCRASE and KASSA.
    std::int16_t PRV_IDX{};
    static const platform::RecordLayout& layout();
};

/** IINCRASE (IIN:) — receipt document headers. */
struct IINCRASE {
    // IINCRASE's eleven fields match DDECRASE's first eleven in name, type, width and order, from
    // DOCID through PERCENT; DDECRASE adds its transport and document fields after them.
    std::int32_t DOCID{};
    std::int32_t DATE{};
    std::int32_t TIME{};
    runtime::FixedString<8> DOCNUMBER{};
    double SUMMA{};
    double SUMMA1{};
    std::int32_t DATE_RET{};
    runtime::FixedString<30> DOCUMENT{};
    runtime::FixedString<30> DESCRIPTOR{};
    std::int16_t PRV_IDX{};
    double PERCENT{};
    static const platform::RecordLayout& layout();
};

/** INCRASE (INC:) — receipt document lines. */
struct INCRASE {
    // INCRASE matches DECRASE field for field except between SUMMA and CALC: it has PRICE1 and
    // PRICE where DECRASE has SUMMA1, PRICE, PRICE_IN and PRICE_OUT.
    std::int32_t NUMBER{};
    runtime::FixedString<25> SKLAD{};
    std::int32_t DOCID{};
    std::int32_t DATE{};
    std::int32_t TIME{};
    double SUMMA{};
    double PRICE1{};
    double PRICE{};
    double CALC{};
    double CALC1{};
    std::int16_t CALC_UNIT{};
    runtime::FixedString<6> UNIT{};
    runtime::FixedString<6> UNIT1{};
    runtime::FixedString<30> NAME{};
    std::int16_t PRV_IDX{};
    static const platform::RecordLayout& layout();
};

/** KASSA (KAS:) — money movements. */
struct KASSA {
    std::int32_t ID{};
    runtime::FixedString<8> NUMBER{};
    std::int16_t PRV_IDX{};
    runtime::FixedString<30> NAME{};
    runtime::FixedString<30> NAME1{};
    runtime::FixedString<30> NAME2{};
    std::int32_t DATE{};
    std::int32_t KASNUMBER{};
    std::int32_t DATE_RET{};
    double SUMMA{};
    double SUMMA1{};
    runtime::FixedString<30> DOCUMENT{};
    runtime::FixedString<30> DESCRIPTOR{};
    double PERCENT{};
    // KKM and LOGICAL are single unsigned bytes.
    std::uint8_t KKM{};
    std::uint8_t LOGICAL{};
    static const platform::RecordLayout& layout();
};

/** NKASSA (NKA:) — accounts. */
struct NKASSA {
    std::int32_t NUMBER{};
    runtime::FixedString<20> NAME{};
    double SUMMA_I{};
    double SUMMA_D{};
    static const platform::RecordLayout& layout();
};

/** PKASSA (PKA:) — account balances by day. */
struct PKASSA {
    std::int32_t ID{};
    std::int32_t DATE{};
    double SUMMA_CALC{};
    double SUMMA_REAL{};
    static const platform::RecordLayout& layout();
};

/** TYPEID (TYP:) — cost and income types. */
struct TYPEID {
    runtime::FixedString<30> GROUP{};
    std::int32_t KASNUMBER{};
    double SUMMA_I{};
    double SUMMA_D{};
    static const platform::RecordLayout& layout();
};

/** PRIVAT (PRI:) — clients. */
struct PRIVAT {
    // PRIVAT opens with an int16 NAME_IDX; its 30-wide NAME comes later, after DATE, TELEPH and
    // ADRESS.
    std::int16_t NAME_IDX{};
    std::int32_t DATE{};
    runtime::FixedString<12> TELEPH{};
    runtime::FixedString<30> ADRESS{};
    runtime::FixedString<30> NAME{};
    runtime::FixedString<20> GROUP{};
    runtime::FixedString<30> DOCUMENT{};
    runtime::FixedString<30> DOCUMENT1{};
    runtime::FixedString<30> DOCUMENT2{};
    std::uint8_t GROUP_LOG{};
    double SUMMA_D{};
    double SUMMA_I{};
    double PERCENT{};
    runtime::FixedString<30> DESCRIPT1{};
    runtime::FixedString<30> DESCRIPT2{};
    runtime::FixedString<30> DESCRIPT3{};
    runtime::FixedString<30> DESCRIPT4{};
    runtime::FixedString<30> DESCRIPT5{};
    runtime::FixedString<30> DESCRIPT6{};
    static const platform::RecordLayout& layout();
};

/** DESCRIPTOR (DES:) — payment purpose texts. */
struct DESCRIPTOR {
    std::int32_t ID{};
    std::uint8_t TYP{};
    runtime::FixedString<75> NAME_LONG1{};
    runtime::FixedString<75> NAME_LONG2{};
    runtime::FixedString<75> NAME_LONG3{};
    runtime::FixedString<75> NAME_LONG4{};
    runtime::FixedString<20> NAME_SHORT1{};
    runtime::FixedString<20> NAME_SHORT2{};
    static const platform::RecordLayout& layout();
};

/** TEMPLST (TEM1:) — template list. */
struct TEMPLST {
    // DataStore names this table's file by putting its template set ("TEMPLATE" or "TEMPLAT1")
    // directly in front of the layout's default file name.
    std::int16_t NUMBER{};
    runtime::FixedString<8> TYPE{};
    runtime::FixedString<120> NAME{};
    std::uint8_t FONTNUMBER{};
    std::uint8_t ALBUM{};
    runtime::FixedString<1> LABEL{};
    static const platform::RecordLayout& layout();
};

/** MREPORT (MRE:) — report lines. */
struct MREPORT {
    // LIST is 160 wide, narrower than the 255 of the text-file structs below.
    runtime::FixedString<160> LIST{};
    std::int32_t ID{};
    static const platform::RecordLayout& layout();
};

/** FIRMA (FIR:) — firm requisites and preferences. */
struct FIRMA {
    // DataStore names this table's file plainly "FIRMA", whatever the data path and year. It opens
    // the table with the built-in kFirmaPassword instead of the data password.
    runtime::FixedString<45> NAME{};
    runtime::FixedString<45> ADRESS{};
    runtime::FixedString<45> DOCUMENT{};
    runtime::FixedString<45> DOCUMENT1{};
    runtime::FixedString<45> PASPORT{};
    runtime::FixedString<45> PASPORT1{};
    runtime::FixedString<12> TPHONE{};
    runtime::FixedString<45> FIO{};
    runtime::FixedString<16> PASSWORD{};
    runtime::FixedString<16> PASSWORD0{};
    runtime::FixedString<16> PASSWORD1{};
    runtime::FixedString<16> PASSWORD2{};
    runtime::FixedString<45> STRINGVAR1{};
    runtime::FixedString<45> STRINGVAR2{};
    runtime::FixedString<45> STRINGVAR3{};
    runtime::FixedString<45> STRINGVAR4{};
    runtime::FixedString<45> STRINGVAR5{};
    runtime::FixedString<45> STRINGVAR6{};
    runtime::FixedString<45> STRINGVAR7{};
    runtime::FixedString<45> STRINGVAR8{};
    runtime::FixedString<20> STRINGV1{};
    runtime::FixedString<20> STRINGV2{};
    runtime::FixedString<20> STRINGV3{};
    runtime::FixedString<20> STRINGV4{};
    runtime::FixedString<20> STRINGV5{};
    runtime::FixedString<20> STRINGV6{};
    runtime::FixedString<20> STRINGV7{};
    runtime::FixedString<20> STRINGV8{};
    static const platform::RecordLayout& layout();
};

/** GOODGRP (GOO:) — goods groups. */
struct GOODGRP {
    // GOODGRP has one field only, the 25-wide GROUP.
    runtime::FixedString<25> GROUP{};
    static const platform::RecordLayout& layout();
};

/** SKLAD (SKL:) — store. */
struct SKLAD {
    runtime::FixedString<25> NAME{};
    runtime::FixedString<2> NAME_SHORT{};
    double SUMMA{};
    double SUMMA_I{};
    double SUMMA_D{};
    static const platform::RecordLayout& layout();
};

/** ASCLIST (ASC:) — CSV text file. */
struct ASCLIST {
    // ASCLIST, TEMHEAD and BATFILE each hold a single 255-wide LIST. None of the three is in
    // DataStore's makeTables list, so DataStore::table returns null for their labels.
    runtime::FixedString<255> LIST{};
    static const platform::RecordLayout& layout();
};

/** TEMHEAD (TEM:) — template header reader. */
struct TEMHEAD {
    runtime::FixedString<255> LIST{};
    static const platform::RecordLayout& layout();
};

/** BATFILE (BAT:) — template text file. */
struct BATFILE {
    runtime::FixedString<255> LIST{};
    static const platform::RecordLayout& layout();
};

/** Every table of the catalogue in catalogue order. */
std::span<const platform::RecordLayout* const> allLayouts();

/** The layout of a table by its label (case-insensitive); null when there is none. */
const platform::RecordLayout* findLayout(std::string_view label);

} // namespace zolvar::store
