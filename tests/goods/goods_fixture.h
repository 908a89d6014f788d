/*
 * Base fixture for the goods tests: SetUp builds a DataStore over a fresh temporary directory with
 * a recording message sink and wait notice, loads the settings, sets the year 2008 and an access
 * retry limit. The helpers then add currency rates, VAT rates, list entries and stock rows, or
 * read every stock row and every card back. Each helper opens its table through store, so none of
 * them works before SetUp. ctx is a plain GoodsContext that tests hand to the code under test.
 */
#pragma once

// A data store over a fresh working directory (year 2008, recording message sink), the goods
// context, and helpers to put rows into the goods tables.

#include "goods/goods_context.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zolvar::goods::test {

using platform::cp1251::operator""_cp;
using platform::isam::NoError;

class GoodsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // sink and wait are declared before store, so they are built first and, with members
        // destroyed in reverse order, outlive the store that refers to them.
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        store->setAccessRetryLimit(30);
    }

    // 15 March 2008, inside the year that SetUp sets.
    const std::int32_t workDate = runtime::makeDate(2008, 3, 15);

    void addRate(char letter, std::int32_t date, const std::string& nameUtf8, double curs)
    {
        auto& t = store->open<store::VALUTA>();
        store::VALUTA r{};
        // Only the first character of the letter field is set; the rest stays zero from the
        // value-initialised record.
        r.VALUTA[0] = letter;
        r.DATE = date;
        r.NAME.setUtf8(nameUtf8);
        r.CURS = curs;
        // An ASSERT in a void helper returns only from the helper; the calling test goes on after
        // the failure.
        ASSERT_EQ(t.file().add(&r), NoError);
    }

    void addVat(char letter, double rate)
    {
        auto& t = store->open<store::NDS>();
        store::NDS r{};
        r.LETTER[0] = letter;
        r.NDS = rate;
        ASSERT_EQ(t.file().add(&r), NoError);
    }

    void addListEntry(std::uint8_t kind, const std::string& nameUtf8)
    {
        auto& t = store->open<store::LSTTYPES>();
        store::LSTTYPES r{};
        r.GROUP_ID = kind;
        r.NAME.setUtf8(nameUtf8);
        ASSERT_EQ(t.file().add(&r), NoError);
    }

    struct Row {
        std::string group; // UTF-8
        std::string name;  // UTF-8
        double price = 0;
        double price1 = 0;
        double quantity = 0;
        double wholesale = 0;
    };

    store::VINAP makeRow(const Row& r)
    {
        store::VINAP v{};
        v.SKLAD.setUtf8(r.group);
        v.NAME.setUtf8(r.name);
        v.PRICE = r.price;
        v.PRICE1 = r.price1;
        v.CALC = r.quantity;
        v.CALC1 = r.wholesale;
        // SUMMA is price × quantity and SUMMA1 price1 × quantity; no sum is stored for the
        // wholesale price in CALC1.
        v.SUMMA = r.price * r.quantity;
        v.SUMMA1 = r.price1 * r.quantity;
        return v;
    }

    void addRows(const std::vector<Row>& rows)
    {
        auto& t = store->open<store::VINAP>();
        for (const Row& r : rows) {
            const store::VINAP v = makeRow(r);
            ASSERT_EQ(t.file().add(&v), NoError);
        }
    }

    /** Every stock row in file order. */
    std::vector<store::VINAP> stockRows()
    {
        auto& t = store->open<store::VINAP>();
        std::vector<store::VINAP> out;
        store::VINAP v{};
        // -1 means no key, so the rows come back in file order, while cards() walks the cards by
        // the code key.
        t.file().setBefore(-1);
        while (t.file().next(&v) == NoError)
            out.push_back(v);
        return out;
    }

    std::vector<store::ASSORT> cards()
    {
        auto& t = store->open<store::ASSORT>();
        std::vector<store::ASSORT> out;
        store::ASSORT a{};
        t.file().setBefore(t.layout().keyIndex("ASS:KEY_ASSID"));
        while (t.file().next(&a) == NoError)
            out.push_back(a);
        return out;
    }

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    GoodsContext ctx;
};

} // namespace zolvar::goods::test
