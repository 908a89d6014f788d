/*
 * Checks the store's record layouts against a fixed summary. Each layout, found by its label, must
 * have the listed prefix, key count, default file name and total record size. Each field's width
 * must match its type and fit inside the struct, and each key must point at existing fields. A
 * second test finds layouts by prefix and compares the flags and the ordered field names of
 * selected keys.
 */
#include "store/catalogue.h"

#include <gtest/gtest.h>

#include <string>

using namespace zolvar;
using platform::FieldType;

// The record sizes and key counts of the catalogue's summary: a field added, dropped or
// resized anywhere shows up here.
TEST(Catalogue, RecordSizesAndKeyCountsMatchTheSummary)
{
    // One summary row: the label given to findLayout, the prefix every field name starts with, the
    // summed field width, the number of keys and the expected default file name.
    struct Row {
        const char* label;
        const char* prefix;
        std::size_t size;
        std::size_t keys;
        const char* file;
    };
    // GOOD and GOODGRP use the distinct prefixes GOO1 and GOO, and TEMPLST and TEMHEAD use TEM1
    // and TEM. The three 255-byte layouts have no keys, and the last two have an empty default
    // file name.
    const Row rows[] = {
        {"ASSORT", "ASS", 119, 4, "\\ASSORT.DAT"},     {"GOOD", "GOO1", 262, 2, "\\GOOD.DAT"},
        {"VINAP", "VIN", 125, 3, "\\VINAP.DAT"},       {"LSTTYPES", "LIS", 31, 2, "\\LISTTYPE.DAT"},
        {"NDS", "NDS", 9, 1, "\\NDS.DAT"},             {"VALUTA", "VAL", 29, 2, "\\VALUTA.DAT"},
        {"DDECRASE", "DDE", 488, 4, "\\DDECRASE.DAT"}, {"DECRASE", "DEC", 143, 6, "\\DECRASE.DAT"},
        {"IINCRASE", "IIN", 110, 3, "\\IINCRASE.DAT"}, {"INCRASE", "INC", 127, 6, "\\INCRASE.DAT"},
        {"KASSA", "KAS", 202, 4, "\\KASSA.DAT"},       {"NKASSA", "NKA", 40, 2, "\\NKASSA.DAT"},
        {"PKASSA", "PKA", 24, 3, "\\PKASSA.DAT"},      {"TYPEID", "TYP", 50, 1, "\\TYPEID.DAT"},
        {"PRIVAT", "PRI", 393, 2, "\\PRIVAT.DAT"},     {"DESCRIPTOR", "DES", 345, 1, "\\DESCRIPT.DAT"},
        {"TEMPLST", "TEM1", 133, 1, "\\TEMPLST.DAT"},  {"MREPORT", "MRE", 164, 1, "\\MREPORT.DAT"},
        {"FIRMA", "FIR", 911, 1, "FIRMA"},             {"GOODGRP", "GOO", 25, 1, "\\GOODGRP.DAT"},
        {"SKLAD", "SKL", 51, 1, "\\SKLAD.DAT"},        {"ASCLIST", "ASC", 255, 0, "EXPORT\\ASCLISTG.CSV"},
        {"TEMHEAD", "TEM", 255, 0, ""},                {"BATFILE", "BAT", 255, 0, ""},
    };
    // The count check means no layout exists beyond these rows. With the lookup of every label
    // below, the set is fixed exactly.
    ASSERT_EQ(store::allLayouts().size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const platform::RecordLayout* l = store::findLayout(r.label);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->prefix, r.prefix);
        EXPECT_EQ(l->keys.size(), r.keys);
        EXPECT_EQ(l->defaultFileName, r.file);
        std::size_t sum = 0;
        for (const auto& f : l->fields) {
            sum += f.width;
            // A field name is "PREFIX:NAME". If a name has no colon, find gives npos, substr keeps
            // the whole name, and that whole name must then equal the prefix.
            EXPECT_EQ(f.name.substr(0, f.name.find(':')), r.prefix) << f.name;
            // Byte, Short, Long and Real have fixed widths of 1, 2, 4 and 8. Every other type is
            // compared with its own width, so only numeric fields are really constrained.
            const std::size_t expected = f.type == FieldType::Byte    ? 1
                                         : f.type == FieldType::Short ? 2
                                         : f.type == FieldType::Long  ? 4
                                         : f.type == FieldType::Real  ? 8
                                                                      : f.width;
            EXPECT_EQ(f.width, expected) << f.name;
            // Only the end of each field is bounded by structSize. structSize itself is not
            // required to equal the summed width.
            EXPECT_LE(f.offset + f.width, l->structSize) << f.name;
        }
        // The widths must add up to both the summary size and recordSize. For example, NDS's
        // fields total 9 bytes.
        EXPECT_EQ(sum, r.size);
        EXPECT_EQ(l->recordSize, r.size);
        for (const auto& k : l->keys) {
            // A key with zero parts fails here, and each part is an index into fields that must be
            // in range.
            ASSERT_GT(k.count, 0) << k.name;
            for (std::uint8_t c : k.parts())
                EXPECT_LT(c, l->fields.size()) << k.name;
        }
    }
}

// Key attributes the program relies on: the one case-sensitive key, the unique keys, the
// optional keys whose blank records stay out of them.
TEST(Catalogue, KeyAttributes)
{
    // A key is named in full ("PREFIX:KEY_..."), with its three flags and its component field
    // names joined by commas in key order.
    struct Row {
        const char* key;
        bool unique;
        bool caseSensitive;
        bool optional;
        const char* components;
    };
    const Row rows[] = {
        {"ASS:KEY_ASSID", true, false, false, "ASS:ASSID"},
        {"ASS:KEY_GOOD", false, false, false, "ASS:NAME,ASS:PRICE,ASS:PRICE1"},
        {"VIN:KEY_HOST", false, false, false, "VIN:SKLAD,VIN:NAME,VIN:PRICE,VIN:PRICE1"},
        {"VAL:KEY_VALUT", true, false, false, "VAL:VALUTA,VAL:DATE"},
        {"DEC:KEY_PART", false, false, false, "DEC:DATE,DEC:SKLAD,DEC:NAME,DEC:PRICE_IN,DEC:PRICE_OUT,DEC:PRICE"},
        {"KAS:KEY_ID", true, false, true, "KAS:ID"},
        {"PKA:KEY_ID_DATE", true, false, true, "PKA:ID,PKA:DATE"},
        {"TEM1:KEY_DOC", false, true, true, "TEM1:TYPE,TEM1:NUMBER"},
        {"GOO1:KEY_NAME", false, false, true, "GOO1:LONGNAME"},
        {"DES:KEY_TYP_ID", false, false, true, "DES:TYP,DES:ID"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const std::string key = r.key;
        // The prefix is the key name up to the colon: "TEM1:KEY_DOC" gives "TEM1".
        const std::string prefix = key.substr(0, key.find(':'));
        const platform::RecordLayout* layout = nullptr;
        // Exact comparison keeps GOO apart from GOO1 and TEM from TEM1. If prefixes repeated, the
        // last match would win.
        for (const auto* l : store::allLayouts())
            if (l->prefix == prefix)
                layout = l;
        ASSERT_NE(layout, nullptr);
        // keyIndex gives a negative value for an unknown name, and the assert stops the test
        // before that value indexes keys.
        const int k = layout->keyIndex(r.key);
        ASSERT_GE(k, 0);
        const auto& kd = layout->keys[static_cast<std::size_t>(k)];
        EXPECT_EQ(kd.unique, r.unique);
        EXPECT_EQ(kd.caseSensitive, r.caseSensitive);
        EXPECT_EQ(kd.optional, r.optional);
        std::string comps;
        // The comma goes only between names: KEY_GOOD builds "ASS:NAME,ASS:PRICE,ASS:PRICE1".
        for (std::uint8_t c : kd.parts())
            comps += (comps.empty() ? "" : ",") + std::string(layout->fields[c].name);
        EXPECT_EQ(comps, r.components);
    }
}
