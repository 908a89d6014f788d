// The data set of the engine tests.
//
// VAT letters: A 20 %, B 10 %, C 0 %; a blank letter takes the default rate (18 %).
// Clients: 1 ООО "Ромашка", 2 ИП Петров. Goods cards: 7 Сахар, 8 Чай.
// Sales (DDECRASE/DECRASE):
//   1  5.3.2008 client 1  No 15  Сахар 10 x 50 = 500 (A)  Чай 5 x 146.90 = 734.50 (B)   paid 1000
//   2  5.3.2008 client 2  No 16  Соль 4 x 25 = 100 (C)
//   3  6.3.2008 client 1  No 17  Сахар 4 x 59 = 236 (blank letter)
//   4 20.2.2008 client 1  No 12  Спички 10 x 5 = 50 (A)
// Receipts (IINCRASE/INCRASE):
//   1  4.3.2008 client 2  No П-1  due 5.3  Чай 2 x 100 (retail 146.90) = 200 (B)  Соль 2 x 20 (25) = 40 (C)
//   2  5.3.2008 client 1  No П-2  due 12.3 Сахар 1 x 40 (50) = 40 (A)
// Money movements (KASSA), account 1 unless noted:
//   1  1.2  ООО Ромашка  in 1000        2 10.2 _перенос out 500 (never counted)
//   3  4.3  ИП Петров    out 200        4  5.3 ООО Ромашка in 1500.50 (purpose: Оплата по счету N 15)
//   5  5.3  Банк         out 300        6  5.3 Иванов in 50 (conditional, KKM 1)
//   7  5.3  Другой счет  in 999 (account 2)
//   8  6.3  ООО Ромашка  out 100

#include "template_fixture.h"

namespace zolvar::templates::test {

store::DDECRASE TemplateTest::salesDoc(int id, std::int32_t date, int client, double summa,
                                       const char* number, double paid)
{
    store::DDECRASE d;
    d.DOCID = id;
    d.DATE = date;
    d.PRV_IDX = static_cast<std::int16_t>(client);
    d.SUMMA = summa;
    d.SUMMA1 = paid;
    d.DOCNUMBER.setUtf8(number);
    d.DATE_RET = date + 10;
    return d;
}

store::DECRASE TemplateTest::salesLine(int doc, int card, const char* name, double qty, double price,
                                       const char* unit, int client, std::int32_t date)
{
    store::DECRASE l;
    l.DOCID = doc;
    l.NUMBER = card;
    l.NAME.setUtf8(name);
    l.CALC = qty;
    l.PRICE = price;
    l.PRICE_OUT = price;
    l.SUMMA = qty * price;
    l.UNIT.setUtf8(unit);
    l.CALC_UNIT = 100;
    l.PRV_IDX = static_cast<std::int16_t>(client);
    l.DATE = date;
    return l;
}

store::KASSA TemplateTest::movement(int id, std::int32_t date, const char* name, double out, double in,
                                    int account)
{
    store::KASSA k;
    k.ID = id;
    k.DATE = date;
    k.DATE_RET = date + 10;
    k.NAME.setUtf8(name);
    k.SUMMA = out;
    k.SUMMA1 = in;
    k.KASNUMBER = account;
    k.NUMBER.setUtf8(std::to_string(100 + id));
    return k;
}

void TemplateTest::loadData()
{
    // One transaction per table: the set is written in a moment instead of a sync per record.
    store::TableBase* tables[] = {
        &store->open<store::NDS>(),      &store->open<store::PRIVAT>(),  &store->open<store::ASSORT>(),
        &store->open<store::DDECRASE>(), &store->open<store::DECRASE>(), &store->open<store::IINCRASE>(),
        &store->open<store::INCRASE>(),  &store->open<store::KASSA>(),   &store->open<store::DESCRIPTOR>()};
    for (store::TableBase* t : tables)
        t->file().stream();
    const struct {
        const char* letter;
        double rate;
    } rates[] = {{"A", 20}, {"B", 10}, {"C", 0}};
    for (const auto& r : rates) {
        store::NDS n;
        n.LETTER = r.letter;
        n.NDS = r.rate;
        add(n);
    }

    store::PRIVAT c;
    c.NAME_IDX = 1;
    c.NAME.setUtf8("ООО \"Ромашка\"");
    c.ADRESS.setUtf8("г. Тверь, ул. Ленина, 5");
    c.DOCUMENT2.setUtf8("офис 12");
    c.TELEPH.setUtf8("22-33-44");
    c.DESCRIPT3.setUtf8("6902000002");
    add(c);
    c = store::PRIVAT{};
    c.NAME_IDX = 2;
    c.NAME.setUtf8("ИП Петров Петр Петрович");
    add(c);

    store::ASSORT a;
    a.ASSID = 7;
    a.NAME.setUtf8("Сахар");
    a.STATE.setUtf8("Россия");
    a.GROUP.setUtf8("Бакалея");
    a.PRICE = 40;
    a.PRICE1 = 50;
    add(a);
    a = store::ASSORT{};
    a.ASSID = 8;
    a.NAME.setUtf8("Чай");
    a.STATE.setUtf8("Индия");
    a.GROUP.setUtf8("Бакалея");
    a.PRICE = 100;
    a.PRICE1 = 146.9;
    add(a);

    add(salesDoc(1, day(5, 3), 1, 1234.5, "15", 1000));
    add(salesDoc(2, day(5, 3), 2, 100, "16"));
    add(salesDoc(3, day(6, 3), 1, 236, "17"));
    add(salesDoc(4, day(20, 2), 1, 50, "12"));
    store::DECRASE tea = salesLine(1, 0, "Чай", 5, 146.9, "пач  B", 1, day(5, 3));
    tea.PRICE_IN = 100;
    tea.CALC_UNIT = 2000; // 20 packs to a box
    add(salesLine(1, 7, "Сахар", 10, 50, "кг   A", 1, day(5, 3)));
    add(tea);
    add(salesLine(2, 0, "Соль", 4, 25, "кг   C", 2, day(5, 3)));
    add(salesLine(3, 7, "Сахар", 4, 59, "кг", 1, day(6, 3)));
    add(salesLine(4, 0, "Спички", 10, 5, "шт   A", 1, day(20, 2)));

    store::IINCRASE r;
    r.DOCID = 1;
    r.DATE = day(4, 3);
    r.DATE_RET = day(5, 3);
    r.PRV_IDX = 2;
    r.SUMMA = 240;
    r.DOCNUMBER.setUtf8("П-1");
    add(r);
    r.DOCID = 2;
    r.DATE = day(5, 3);
    r.DATE_RET = day(12, 3);
    r.PRV_IDX = 1;
    r.SUMMA = 40;
    r.DOCNUMBER.setUtf8("П-2");
    add(r);
    const struct {
        int doc;
        const char* name;
        double qty, price, retail;
        const char* unit;
    } in[] = {{1, "Чай", 2, 100, 146.9, "пач  B"},
              {1, "Соль", 2, 20, 25, "кг   C"},
              {2, "Сахар", 1, 40, 50, "кг   A"}};
    for (const auto& i : in) {
        store::INCRASE l;
        l.DOCID = i.doc;
        l.NAME.setUtf8(i.name);
        l.CALC = i.qty;
        l.PRICE = i.price;
        l.PRICE1 = i.retail;
        l.SUMMA = i.qty * i.price;
        l.UNIT.setUtf8(i.unit);
        l.CALC_UNIT = 100;
        add(l);
    }

    add(movement(1, day(1, 2), "ООО \"Ромашка\"", 0, 1000));
    add(movement(2, day(10, 2), "_перенос", 500, 0));
    add(movement(3, day(4, 3), "ИП Петров", 200, 0));
    store::KASSA k = movement(4, day(5, 3), "ООО \"Ромашка\"", 0, 1500.5);
    k.NAME1.setUtf8("Оплата товара");
    k.PRV_IDX = 1;
    add(k);
    add(movement(5, day(5, 3), "Банк", 300, 0));
    k = movement(6, day(5, 3), "Иванов", 0, 50);
    k.KKM = 1;
    add(k);
    add(movement(7, day(5, 3), "Другой счет", 0, 999, 2));
    add(movement(8, day(6, 3), "ООО \"Ромашка\"", 100, 0));

    store::DESCRIPTOR p;
    p.ID = 4;
    p.TYP = 0;
    p.NAME_LONG1.setUtf8("Оплата по счету N 15");
    p.NAME_SHORT1.setUtf8("Безнал");
    add(p);

    for (store::TableBase* t : tables)
        ASSERT_EQ(t->file().flush(), 0) << t->label();
}

} // namespace zolvar::templates::test
