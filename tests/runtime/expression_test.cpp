/*
 * Compiles the filter texts of a 4GL-style expression language against name resolvers and checks
 * what they select, how they fail and that evaluating them allocates nothing. World owns one Data
 * of record buffers and program values, wraps each buffer in a RecordResolver, registers each
 * value by name in NamedValues and chains them, so every filter compiles against one set of names.
 * Before each evaluation a row resets the Data and sets a few fields, and the same compiled
 * Expression then reads those places afresh. A replacement global operator new counts allocations
 * while a flag is set, and the allocation test sets it only around evaluation calls.
 */
#include "runtime/expr/expression.h"
#include "runtime/expr/resolvers.h"

#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

// Evaluation must not touch the heap: a filter runs once per record of a table. Every
// operator new of this test program is counted while the flag is set.
namespace {
// Set only around the calls being measured; while it is clear, allocations are not counted.
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};
} // namespace

// Replaces the global allocator for the whole test program. A zero-size request is turned into one
// byte so it still gets a distinct non-null block, and a failed malloc throws bad_alloc as the
// standard operator new does.
void* operator new(std::size_t size)
{
    if (g_countAllocations.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// GCC inlines these into callers of new and then sees malloc'ed memory reach free() through
// "operator new": a false alarm, since both replacements belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    // Every block comes from malloc in the replacement operator new, so each delete form must hand
    // it back to free.
    std::free(p);
}
// The sized form ignores the size and frees the same way.
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

namespace zolvar::runtime::expr {
namespace {

using platform::cp1251::operator""_cp;

// Every record buffer and program value the filters of the program name, in one place so
// that each filter compiles against the same names the program registers.
struct Data {
    // Record buffers, one per prefix the filters use; each is wrapped by a RecordResolver in
    // World.
    store::ASSORT ass;
    store::VINAP vin;
    store::PRIVAT pri;
    store::KASSA kas;
    store::DDECRASE dde;
    store::DECRASE dec;
    store::IINCRASE iin;
    store::INCRASE inc;
    store::VALUTA val;
    store::PKASSA pka;
    store::TYPEID typ;
    store::LSTTYPES lis;
    store::TEMPLST tem;

    // Program values, each registered under its 4GL name in World's constructor; a reset leaves
    // every one zero or blank.
    FixedString<30> groups;
    FixedString<30> group;
    std::int32_t date = 0;
    std::int32_t kasNumber = 0;
    std::int32_t begDate = 0;
    std::int32_t endDate = 0;
    std::uint8_t nullFlag = 0;
    std::uint8_t minusFlag = 0;
    std::uint8_t groupId = 0;
    std::uint8_t boss = 0;
    std::int32_t number = 0;
    FixedString<8> docType;
    std::int32_t dateKas = 0;
    std::int32_t dateDec = 0;
    std::int32_t dateInc = 0;
    FixedString<30> nameKas;
    FixedString<30> name1Kas;
    FixedString<30> name2Kas;
    FixedString<1> savedValuta;
    std::int16_t resetNameIdx = 0;
};

class World {
public:
    // The record resolvers come first in the chain and the named values last, so a record field is
    // found before a program value of the same name. m_records is filled here once and never
    // resized afterwards.
    World()
        : m_records{RecordResolver(d.ass), RecordResolver(d.vin), RecordResolver(d.pri), RecordResolver(d.kas),
              RecordResolver(d.dde), RecordResolver(d.dec), RecordResolver(d.iin), RecordResolver(d.inc),
              RecordResolver(d.val), RecordResolver(d.pka), RecordResolver(d.typ), RecordResolver(d.lis),
              RecordResolver(d.tem)}
    {
        m_values.add("GLO:Groups", &d.groups);
        m_values.add("GLO:Group", &d.group);
        m_values.add("GLO:date", &d.date);
        m_values.add("GLO:KASNUMBER", &d.kasNumber);
        m_values.add("GLO:Beg_date", &d.begDate);
        m_values.add("GLO:End_date", &d.endDate);
        m_values.add("GLO:Null", &d.nullFlag);
        m_values.add("GLO:Minus", &d.minusFlag);
        m_values.add("GLO:Group_ID", &d.groupId);
        m_values.add("GLO:boss", &d.boss);
        m_values.add("NUMBER", &d.number);
        m_values.add("DOCTYP", &d.docType);
        m_values.add("DATE_KAS", &d.dateKas);
        m_values.add("DATE_DEC", &d.dateDec);
        m_values.add("DATE_INC", &d.dateInc);
        m_values.add("NAME_KAS", &d.nameKas);
        m_values.add("NAME1_KAS", &d.name1Kas);
        m_values.add("NAME2_KAS", &d.name2Kas);
        m_values.add("BRW1::Sort2:Save:VAL:VALUTA", &d.savedValuta);
        m_values.add("BRW1::Sort3:Reset:PRI:NAME_IDX", &d.resetNameIdx);
        for (const RecordResolver& r : m_records)
            m_chain.append(r);
        m_chain.append(m_values);
    }
    // Not copyable: the resolvers are built from d's members and registered with their addresses,
    // so a copy would still read the original's Data.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const NameResolver& resolver() const { return m_chain; }
    // Assigns a fresh Data in place, so every member keeps its address and the bound names stay
    // valid.
    void reset() { d = Data{}; }

    // Declared before m_records, so it is constructed before the resolvers that are built from its
    // members.
    Data d;

private:
    std::vector<RecordResolver> m_records;
    NamedValues m_values;
    ResolverChain m_chain;
};

// On a compile error this adds a non-fatal failure naming the text and returns a default
// Expression, so the other filters still run.
Expression compileOrFail(std::string_view text, const NameResolver& resolver)
{
    CompileResult result = Expression::compile(text, resolver);
    if (!result)
        ADD_FAILURE() << text << ": " << result.error().message;
    // Moves the compiled expression out of the result rather than copying it.
    return result ? std::move(result).expression() : Expression();
}

// One month apart, used as the matching and non-matching date in most rows.
const std::int32_t kDay = makeDate(2004, 3, 15);
const std::int32_t kOtherDay = makeDate(2004, 4, 15);

// One record state: a label, a setter applied after a reset and the result test() must give.
struct Row {
    const char* what;
    std::function<void(Data&)> set;
    bool expected;
};

struct FilterCase {
    const char* text;
    std::vector<Row> rows;
};

// Every filter text the program stores, each on records that pass and records that do not.
std::vector<FilterCase> programFilters()
{
    // Built once and captured by value into the lambdas, so each row keeps its own copy after this
    // function returns.
    const std::string bread = "Хлеб"_cp;
    // Each row starts from a reset Data, so anything it leaves alone is zero or blank: "no group
    // filter" passes only because GLO:Groups is blank. SUB positions count from 1, so in "шт  +"
    // the '+' is character 5 and in "шт   +" it is character 6. "settled to the kopeck" relies on
    // 0.1 + 0.2 - 0.3 being far below 0.009. The "case differs" rows show that plain '=' compares
    // case-sensitively, unlike the UPPER forms.
    return {
        {"CLIP(UPPER(ASS:GROUP)) = CLIP(UPPER(GLO:Groups)) OR CLIP(GLO:Groups) = ''",
            {
                {"group in other case", [=](Data& d) { d.ass.GROUP = bread; d.groups = "ХЛЕБ"_cp; }, true},
                {"other group", [=](Data& d) { d.ass.GROUP = bread; d.groups = "Молоко"_cp; }, false},
                {"no group filter", [=](Data& d) { d.ass.GROUP = bread; }, true},
            }},
        {"CLIP(UPPER(GLO:groups)) = CLIP(UPPER(VIN:sklad)) OR CLIP(GLO:Groups) = ''",
            {
                {"same group", [=](Data& d) { d.vin.SKLAD = "хлеб"_cp; d.groups = bread; }, true},
                {"other group", [=](Data& d) { d.vin.SKLAD = "Соль"_cp; d.groups = bread; }, false},
                {"no filter", [=](Data& d) { d.vin.SKLAD = "Соль"_cp; }, true},
            }},
        {"(CLIP(GLO:Group) = '' OR CLIP(GLO:GROUP) = CLIP(VIN:SKLAD))",
            {
                {"no group", [](Data&) {}, true},
                {"same group", [=](Data& d) { d.group = bread; d.vin.SKLAD = bread; }, true},
                {"case differs", [=](Data& d) { d.group = "ХЛЕБ"_cp; d.vin.SKLAD = bread; }, false},
            }},
        {"(CLIP(GLO:Group) = '' OR CLIP(GLO:Group) = CLIP(VIN:SKLAD))   AND SUB(VIN:UNIT1,5,1) = '+'",
            {
                {"in price list", [=](Data& d) { d.vin.SKLAD = bread; d.vin.UNIT1 = "шт  +"_cp; }, true},
                {"flag elsewhere", [=](Data& d) { d.vin.UNIT1 = "шт   +"_cp; }, false},
                {"other group", [=](Data& d) { d.group = "Соль"_cp; d.vin.SKLAD = bread; d.vin.UNIT1 = "шт  +"_cp; }, false},
            }},
        {"(CLIP(GLO:Group)= '' OR CLIP(GLO:GROUP) = CLIP(VIN:SKLAD)) AND (GLO:Null=1 OR VIN:CALC <> 0) AND (GLO:Minus=1 OR VIN:CALC>0)",
            {
                {"positive stock", [](Data& d) { d.vin.CALC = 3; }, true},
                {"zero stock hidden", [](Data& d) { d.vin.CALC = 0; }, false},
                {"zero stock shown", [](Data& d) { d.vin.CALC = 0; d.nullFlag = 1; d.minusFlag = 1; }, true},
                {"negative stock hidden", [](Data& d) { d.vin.CALC = -2; d.nullFlag = 1; }, false},
            }},
        {"LIS:GROUP_ID = GLO:Group_ID",
            {
                {"same kind", [](Data& d) { d.lis.GROUP_ID = 4; d.groupId = 4; }, true},
                {"other kind", [](Data& d) { d.lis.GROUP_ID = 5; d.groupId = 4; }, false},
            }},
        {"VAL:DATE = GLO:date",
            {
                {"today", [](Data& d) { d.val.DATE = kDay; d.date = kDay; }, true},
                {"other day", [](Data& d) { d.val.DATE = kOtherDay; d.date = kDay; }, false},
            }},
        {"UPPER(VAL:VALUTA) = UPPER(BRW1::Sort2:Save:VAL:VALUTA)",
            {
                {"same currency", [](Data& d) { d.val.VALUTA = "d"; d.savedValuta = "D"; }, true},
                {"other currency", [](Data& d) { d.val.VALUTA = "E"; d.savedValuta = "D"; }, false},
            }},
        {"DDE:DATE = GLO:date AND (CLIP(DDE:auto_d) = '')",
            {
                {"today, plain", [](Data& d) { d.dde.DATE = kDay; d.date = kDay; }, true},
                {"today, automatic", [](Data& d) { d.dde.DATE = kDay; d.date = kDay; d.dde.AUTO_D = "x"; }, false},
                {"other day", [](Data& d) { d.dde.DATE = kOtherDay; d.date = kDay; }, false},
            }},
        {"clip(dde:auto_d) = ''",
            {
                {"plain", [](Data&) {}, true},
                {"automatic", [](Data& d) { d.dde.AUTO_D = "  auto"; }, false},
            }},
        {"DDE:PRV_IDX = BRW1::Sort3:Reset:PRI:NAME_IDX AND (CLIP(DDE:auto_d) = '')",
            {
                {"that buyer", [](Data& d) { d.dde.PRV_IDX = 7; d.resetNameIdx = 7; }, true},
                {"other buyer", [](Data& d) { d.dde.PRV_IDX = 8; d.resetNameIdx = 7; }, false},
            }},
        {"DDE:DATE = DATE_DEC AND (CLIP(DDE:auto_d) = '')",
            {
                {"that date", [](Data& d) { d.dde.DATE = kDay; d.dateDec = kDay; }, true},
                {"other date", [](Data& d) { d.dde.DATE = kDay; d.dateDec = kOtherDay; }, false},
            }},
        {"DDE:COD='+'",
            {
                {"marked", [](Data& d) { d.dde.COD = "+"; }, true},
                {"not marked", [](Data& d) { d.dde.COD = " "; }, false},
            }},
        {"DEC:DOCID = DDE:DOCID",
            {
                {"line of the document", [](Data& d) { d.dec.DOCID = 12; d.dde.DOCID = 12; }, true},
                {"other document", [](Data& d) { d.dec.DOCID = 11; d.dde.DOCID = 12; }, false},
            }},
        {"DEC:DOCID = DDE:DOCID AND (DEC:DATE<>DDE:DATE OR DEC:PRV_IDX <> DDE:PRV_IDX)",
            {
                {"up to date", [](Data& d) { d.dec.DOCID = d.dde.DOCID = 3; d.dec.DATE = d.dde.DATE = kDay; d.dec.PRV_IDX = d.dde.PRV_IDX = 2; }, false},
                {"date changed", [](Data& d) { d.dec.DOCID = d.dde.DOCID = 3; d.dec.DATE = kDay; d.dde.DATE = kOtherDay; }, true},
                {"buyer changed", [](Data& d) { d.dec.DOCID = d.dde.DOCID = 3; d.dec.PRV_IDX = 1; d.dde.PRV_IDX = 2; }, true},
                {"other document", [](Data& d) { d.dec.DOCID = 4; d.dde.DOCID = 3; d.dec.PRV_IDX = 1; }, false},
            }},
        {"IIN:DATE = GLO:date",
            {
                {"today", [](Data& d) { d.iin.DATE = d.date = kDay; }, true},
                {"other day", [](Data& d) { d.iin.DATE = kOtherDay; d.date = kDay; }, false},
            }},
        {"IIN:PRV_IDX = BRW1::Sort3:Reset:PRI:NAME_IDX",
            {
                {"that supplier", [](Data& d) { d.iin.PRV_IDX = d.resetNameIdx = 5; }, true},
                {"other supplier", [](Data& d) { d.iin.PRV_IDX = 6; d.resetNameIdx = 5; }, false},
            }},
        {"IIN:DATE = DATE_INC",
            {
                {"that date", [](Data& d) { d.iin.DATE = d.dateInc = kDay; }, true},
                {"other date", [](Data& d) { d.iin.DATE = kDay; d.dateInc = kOtherDay; }, false},
            }},
        {"IIN:DATE_RET = GLO:DATE",
            {
                {"due today", [](Data& d) { d.iin.DATE_RET = d.date = kDay; }, true},
                {"no due date", [](Data& d) { d.date = kDay; }, false},
            }},
        {"INC:DOCID = IIN:DOCID",
            {
                {"line of the receipt", [](Data& d) { d.inc.DOCID = d.iin.DOCID = 9; }, true},
                {"other receipt", [](Data& d) { d.inc.DOCID = 8; d.iin.DOCID = 9; }, false},
            }},
        {"INC:DOCID = IIN:DOCID AND (INC:DATE <> IIN:DATE OR INC:PRV_IDX <> IIN:PRV_IDX)",
            {
                {"up to date", [](Data& d) { d.inc.DOCID = d.iin.DOCID = 9; d.inc.DATE = d.iin.DATE = kDay; }, false},
                {"supplier changed", [](Data& d) { d.inc.DOCID = d.iin.DOCID = 9; d.inc.PRV_IDX = 3; }, true},
            }},
        {"KAS:DATE = GLO:date AND (KAS:KASNUMBER =  GLO:KASNUMBER )",
            {
                {"today, this account", [](Data& d) { d.kas.DATE = d.date = kDay; d.kas.KASNUMBER = d.kasNumber = 2; }, true},
                {"today, other account", [](Data& d) { d.kas.DATE = d.date = kDay; d.kas.KASNUMBER = 1; d.kasNumber = 2; }, false},
            }},
        {"KAS:KASNUMBER = GLO:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0",
            {
                {"ordinary", [](Data& d) { d.kas.KASNUMBER = d.kasNumber = 1; d.kas.NAME = "Иванов"_cp; }, true},
                {"empty payer", [](Data& d) { d.kas.KASNUMBER = d.kasNumber = 1; }, true},
                {"service movement", [](Data& d) { d.kas.KASNUMBER = d.kasNumber = 1; d.kas.NAME = "_остаток"_cp; }, false},
                {"conditional", [](Data& d) { d.kas.KASNUMBER = d.kasNumber = 1; d.kas.KKM = 1; }, false},
            }},
        {"UPPER(KAS:NAME) = UPPER(NAME_KAS) AND (KAS:KASNUMBER = GLO:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0)",
            {
                {"same payer, other case", [](Data& d) { d.kas.NAME = "Иванов Ёж"_cp; d.nameKas = "ИВАНОВ ёЖ"_cp; }, true},
                {"other payer", [](Data& d) { d.kas.NAME = "Иванов"_cp; d.nameKas = "Петров"_cp; }, false},
            }},
        {"GLO:KASNUMBER = KAS:KASNUMBER  AND SUB(KAS:NAME,1,1) <> '_' AND KAS:DATE = DATE_KAS AND KAS:KKM = 0",
            {
                {"that date", [](Data& d) { d.kas.DATE = d.dateKas = kDay; }, true},
                {"other date", [](Data& d) { d.kas.DATE = kDay; d.dateKas = kOtherDay; }, false},
            }},
        {"GLO:KASNUMBER = KAS:KASNUMBER AND KAS:DATE_RET = GLO:DATE AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0",
            {
                {"due today", [](Data& d) { d.kas.DATE_RET = d.date = kDay; }, true},
                {"due later", [](Data& d) { d.kas.DATE_RET = kOtherDay; d.date = kDay; }, false},
            }},
        {"GLO:KASNUMBER = KAS:KASNUMBER AND KAS:NAME1 = NAME1_KAS AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0",
            {
                {"that type", [](Data& d) { d.kas.NAME1 = d.name1Kas = "Аренда"_cp; }, true},
                {"other type", [](Data& d) { d.kas.NAME1 = "Аренда"_cp; d.name1Kas = "Налоги"_cp; }, false},
            }},
        {"GLO:KASNUMBER = KAS:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0 AND KAS:NAME2 = NAME2_KAS",
            {
                {"that goods", [](Data& d) { d.kas.NAME2 = d.name2Kas = "Сахар"_cp; }, true},
                {"other goods", [](Data& d) { d.kas.NAME2 = "Сахар"_cp; d.name2Kas = "Соль"_cp; }, false},
            }},
        {"GLO:KASNUMBER = KAS:KASNUMBER AND SUB(KAS:NAME,1,1) <> '_' AND KAS:KKM = 0 AND MONTH(KAS:DATE) = MONTH(DATE_KAS)",
            {
                {"same month", [](Data& d) { d.kas.DATE = makeDate(2004, 3, 1); d.dateKas = makeDate(2004, 3, 31); }, true},
                {"next month", [](Data& d) { d.kas.DATE = makeDate(2004, 4, 1); d.dateKas = makeDate(2004, 3, 31); }, false},
            }},
        {"TYP:KASNUMBER = GLO:KASNUMBER",
            {
                {"this account", [](Data& d) { d.typ.KASNUMBER = d.kasNumber = 3; }, true},
                {"other account", [](Data& d) { d.typ.KASNUMBER = 2; d.kasNumber = 3; }, false},
            }},
        {"PKA:ID = GLO:KASNUMBER",
            {
                {"this account", [](Data& d) { d.pka.ID = d.kasNumber = 3; }, true},
                {"other account", [](Data& d) { d.pka.ID = 1; d.kasNumber = 3; }, false},
            }},
        {"PKA:ID = GLO:KASNUMBER AND (PKA:DATE >= GLO:Beg_date AND PKA:DATE <= GLO:End_date)",
            {
                {"first day", [](Data& d) { d.pka.DATE = d.begDate = kDay; d.endDate = kOtherDay; }, true},
                {"last day", [](Data& d) { d.begDate = kDay; d.pka.DATE = d.endDate = kOtherDay; }, true},
                {"after", [](Data& d) { d.begDate = kDay; d.endDate = kOtherDay; d.pka.DATE = kOtherDay + 1; }, false},
            }},
        {"PKA:ID = GLO:KASNUMBER AND ((PKA:DATE >= GLO:Beg_date AND PKA:DATE <= GLO:End_date) OR NUMBER = 1)",
            {
                {"outside, period tab", [](Data& d) { d.begDate = kDay; d.endDate = kDay; d.pka.DATE = kOtherDay; }, false},
                {"outside, all tab", [](Data& d) { d.begDate = kDay; d.endDate = kDay; d.pka.DATE = kOtherDay; d.number = 1; }, true},
            }},
        {"CLIP(UPPER(GLO:group)) = CLIP(UPPER(PRI:group))",
            {
                {"same group", [](Data& d) { d.group = "опт"_cp; d.pri.GROUP = "ОПТ"_cp; }, true},
                {"other group", [](Data& d) { d.group = "опт"_cp; d.pri.GROUP = "розница"_cp; }, false},
            }},
        {"PRI:GROUP_LOG = GLO:boss",
            {
                {"flag set", [](Data& d) { d.pri.GROUP_LOG = d.boss = 1; }, true},
                {"flag differs", [](Data& d) { d.pri.GROUP_LOG = 0; d.boss = 1; }, false},
            }},
        {"ABS(PRI:SUMMA_D - PRI:SUMMA_I) > 0.009 AND (CLIP(GLO:group) = '' OR CLIP(GLO:Group) = CLIP(PRI:Group) )",
            {
                {"debtor", [](Data& d) { d.pri.SUMMA_D = 100; d.pri.SUMMA_I = 40; }, true},
                {"creditor", [](Data& d) { d.pri.SUMMA_D = 10; d.pri.SUMMA_I = 40.5; }, true},
                {"settled to the kopeck", [](Data& d) { d.pri.SUMMA_D = 0.1 + 0.2; d.pri.SUMMA_I = 0.3; }, false},
                {"other group", [](Data& d) { d.pri.SUMMA_D = 100; d.group = "опт"_cp; d.pri.GROUP = "розница"_cp; }, false},
            }},
        {"CLIP(TEM1:Label) = '' AND TEM1:TYPE = DOCTYP",
            {
                {"chosen, that kind", [](Data& d) { d.tem.TYPE = d.docType = "factou"; }, true},
                {"labelled", [](Data& d) { d.tem.TYPE = d.docType = "factou"; d.tem.LABEL = "*"; }, false},
                {"other kind", [](Data& d) { d.tem.TYPE = "factin"; d.docType = "factou"; }, false},
            }},
        {"TEM1:TYPE = DOCTYP",
            {
                {"that kind", [](Data& d) { d.tem.TYPE = d.docType = "kassa"; }, true},
                {"other kind", [](Data& d) { d.tem.TYPE = "kassa"; d.docType = "factou"; }, false},
            }},
    };
}

// One compiled Expression serves every row of its filter, which shows that names are read at
// evaluation and not at compile time; SCOPED_TRACE puts the filter text on any failure.
TEST(Expression, EveryProgramFilterCompilesAndSelectsTheRightRecords)
{
    World world;
    for (const FilterCase& c : programFilters()) {
        SCOPED_TRACE(c.text);
        // Compilation is checked once per filter; a failure here is reported and the default
        // Expression is tested against the rows.
        const Expression e = compileOrFail(c.text, world.resolver());
        for (const Row& row : c.rows) {
            world.reset();
            row.set(world.d);
            EXPECT_EQ(e.test(), row.expected) << row.what;
        }
    }
}

TEST(Expression, EvaluationAllocatesNothing)
{
    World world;
    // All filters are compiled before counting starts, because compiling may allocate.
    std::vector<Expression> filters;
    const std::vector<FilterCase> cases = programFilters();
    for (const FilterCase& c : cases)
        filters.push_back(compileOrFail(c.text, world.resolver()));
    // Number-to-text and text-to-number conversions have their own code paths.
    filters.push_back(compileOrFail("UPPER(SUB(VIN:NUMBER * 2, 1, 3)) = '24' AND ' 12 ' + 1 = 13", world.resolver()));

    long passed = 0;
    // Cleared after all compiling, so only evaluation is counted.
    g_allocations = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const Row& row : cases[i].rows) {
            world.reset();
            row.set(world.d); // the test's own texts are built on the heap: not counted
            g_countAllocations = true;
            // Both entry points are measured: test() and evaluate(). Adding to passed uses every
            // result and later shows that at least one evaluation ran and was true.
            passed += filters[i].test() ? 1 : 0;
            passed += filters[i].evaluate().number != 0 ? 1 : 0;
            g_countAllocations = false;
        }
    }
    world.reset();
    // With NUMBER 12: 12 * 2 is 24, its text "24" is cut by SUB to at most three characters and
    // passes UPPER unchanged, and ' 12 ' read as a number is 12, so 12 + 1 = 13 and the whole
    // filter is true.
    world.d.vin.NUMBER = 12;
    g_countAllocations = true;
    const bool conversions = filters.back().test();
    g_countAllocations = false;
    EXPECT_TRUE(conversions);
    // Zero across every row of every filter and the conversion filter.
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(passed, 0);

    // The counter itself works.
    g_countAllocations = true;
    // A 100-character string exceeds the usual small-string buffer, so it needs heap storage and
    // must raise the count.
    auto* probe = new std::string(100, 'x');
    g_countAllocations = false;
    delete probe;
    EXPECT_GT(g_allocations.load(), 0);
}

// Positions count from 1: in "VIN:CALC > 0 AND GLO:Foo = 1" the G of GLO:Foo is character 18, and
// an error at the end of a text of 13 characters is at 14. "NAME" is unknown because record fields
// resolve only by their prefixed name.
TEST(Expression, CompileErrorsNameWhatAndWhere)
{
    World world;
    struct Case {
        const char* text;
        const char* message;
        std::size_t position;
    };
    const Case cases[] = {
        {"VIN:CALC > 0 AND GLO:Foo = 1", "unknown name 'GLO:Foo' at 18", 18},
        {"NAME = 'x'", "unknown name 'NAME' at 1", 1},
        {"FOO(VIN:NAME) = ''", "unknown function 'FOO' at 1", 1},
        {"SUB(VIN:UNIT1,5) = '+'", "wrong number of arguments for SUB: 3 arguments expected, 2 given at 1", 1},
        {"VIN:CALC > 0 AND CLIP() = ''", "wrong number of arguments for CLIP: 1 argument expected, 0 given at 18", 18},
        {"(VIN:CALC > 0", "expected ')' but found end of expression at 14", 14},
        {"VIN:CALC > 0)", "expected an operator but found ')' at 13", 13},
        {"VIN:CALC VIN:PRICE", "expected an operator but found 'VIN:PRICE' at 10", 10},
        {"VIN:CALC > ", "unexpected end of expression at 12", 12},
        {"VIN:CALC = AND 1", "unexpected 'AND' at 12", 12},
        {"VIN:NAME = 'abc", "unterminated string at 12", 12},
        {"VIN:CALC # 1", "unexpected character '#' at 10", 10},
        {"VIN:CALC = 1.2.3", "malformed number '1.2.3' at 12", 12},
        {"VIN:CALC = 12abc", "malformed number '12abc' at 12", 12},
        {"CLIP(VIN:NAME VIN:SKLAD)", "expected ',' or ')' but found 'VIN:SKLAD' at 15", 15},
    };
    for (const Case& c : cases) {
        // Every text must fail, with exactly this message and this position.
        const CompileResult r = Expression::compile(c.text, world.resolver());
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().message, c.message) << c.text;
        EXPECT_EQ(r.error().position, c.position) << c.text;
    }
}

// Parentheses, a flat chain of 5001 comparisons joined by AND, and 100000 unary minuses all must
// be refused with a "nested too deeply" error instead of overrunning the stack; the AND chain
// shows that the limit also covers long operator chains, not only brackets.
TEST(Expression, AbsurdNestingIsRefusedNotACrash)
{
    World world;
    const std::string parens = std::string(100000, '(') + "1" + std::string(100000, ')');
    std::string chain = "VIN:CALC = 1";
    for (int i = 0; i < 5000; ++i)
        chain += " AND VIN:CALC = 1";
    std::string negations(100000, '-');
    negations += "1";
    for (const std::string& text : {parens, chain, negations}) {
        const CompileResult r = Expression::compile(text, world.resolver());
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().message.find("nested too deeply"), std::string::npos);
    }
    // Realistic depth is fine.
    EXPECT_TRUE(Expression::compile(std::string(50, '(') + "1" + std::string(50, ')'), world.resolver()));
}

// Constant expressions: precedence, the 4GL's mixed-type rules and the functions.
TEST(Expression, OperatorsAndFunctionsOnConstants)
{
    // An empty resolver, so only constant texts compile.
    const NamedValues none;
    struct Case {
        const char* text;
        double expected;
    };
    // The expected values pin the language's rules: NOT binds tighter than '=', division by zero
    // gives 0, text becomes a number only when all of it but surrounding blanks is numeric
    // ('12abc', '' and 'nan' give 0), text comparison ignores trailing blanks but not leading ones
    // or case, a negative SUB start counts from the end and overlong lengths are cut. ROUND goes
    // to the nearest multiple of its second argument with halves away from zero: ROUND(-2.5, 1) is
    // -3, and ROUND(1.005, 0.01) still gives 1.01 although 1.005 is stored just below it.
    const Case cases[] = {
        // precedence and associativity
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 4 - 3", 3},
        {"12 / 3 / 2", 2},
        {"-2 * -3", 6},
        {"2 - -2", 4},
        {"1 OR 0 AND 0", 1},
        {"(1 OR 0) AND 0", 0},
        {"1 + 1 = 2 AND 3 > 2", 1},
        {"2 > 1 = 1", 1},
        {"NOT 5 = 1", 0},  // (NOT 5) = 1, that is 0 = 1
        {"NOT (5 = 1)", 1},
        {"NOT 5 = 0", 1},
        {"not 1 or 1", 1},
        {"~0", 1},
        // every comparison spelling
        {"1 < 2", 1}, {"2 <= 2", 1}, {"2 =< 2", 1}, {"3 > 2", 1}, {"2 >= 3", 0}, {"3 => 3", 1},
        {"1 <> 1", 0}, {"1 ~= 2", 1}, {"1 NOT = 1", 0}, {"1 NOT < 2", 0}, {"1 NOT > 2", 1},
        {"1 ~< 2", 0}, {"1 ~> 2", 1},
        // division by zero gives 0
        {"5 / 0", 0},
        {"5 / (2 - 2) + 1", 1},
        // numbers and texts
        {"'12' = 12", 1},
        {"' 12  ' = 12", 1},
        {"'-1.5' + 1", -0.5},
        {"'12abc' = 0", 1},
        {"'' = 0", 1},
        {"'nan' + 1", 1},
        {"CLIP(5) = '5'", 1},
        {"CLIP(0.25) = '0.25'", 1},
        {"CLIP(-0 * 1) = '0'", 1},
        {"SUB(12345, 2, 2) = '23'", 1},
        {"'abc' = 'abc   '", 1},
        {"'abc' = '  abc'", 0},
        {"'abc' = 'ABC'", 0},
        {"'abc' < 'abd'", 1},
        {"'ab' < 'abc'", 1},
        {"SUB('It''s', 3, 1) = ''''", 1},
        {"'abc' = 'x' + 'y'", 1}, // "+" adds numbers: 'x' + 'y' is 0, and so is 'abc' read as a number
        {"LEN('It''s')", 4},
        {"'x' AND 1", 1},
        {"'   ' OR 0", 0},
        // functions
        {"LEN('abc  ')", 5},
        {"LEN(CLIP('abc  '))", 3},
        {"SUB('abcdef', 2, 3) = 'bcd'", 1},
        {"SUB('abcdef', -2, 2) = 'ef'", 1},
        {"SUB('abcdef', 5, 10) = 'ef'", 1},
        {"LEN(SUB('abcdef', 7, 1))", 0},
        {"LEN(SUB('abcdef', 0, 2))", 1},
        {"LEN(SUB('abcdef', 2, -1))", 0},
        {"LEN(SUB('abcdef', 1, 1000000000000000000000))", 6},
        {"ABS(-2.5)", 2.5},
        {"INT(-2.7)", -2},
        {"INT(2.7)", 2},
        {"ROUND(1.005, 0.01)", 1.01},
        {"ROUND(68.25, .1)", 68.3},
        {"ROUND(-2.5, 1)", -3},
        {"clip(upper('abc')) = 'ABC'", 1},
        {"LOWER('ABC') = 'abc'", 1},
    };
    for (const Case& c : cases) {
        const CompileResult r = Expression::compile(c.text, none);
        ASSERT_TRUE(r) << c.text << ": " << r.error().message;
        const Value v = r->evaluate();
        // Comparisons, logic, LEN and the numeric functions all give numbers, never text.
        EXPECT_FALSE(v.isString()) << c.text;
        // A tolerance of a few units in the last place lets results such as -0.5, 68.3 and 1.01
        // compare equal.
        EXPECT_DOUBLE_EQ(v.number, c.expected) << c.text;
    }
}

TEST(Expression, CyrillicCaseAndTrailingBlanks)
{
    // Padded with blanks to the full 30 characters, as a record field would be.
    FixedString<30> name("Ёлка зелёная"_cp);
    NamedValues values;
    values.add("LOC:Name", &name);

    const CompileResult upper = Expression::compile("UPPER(LOC:Name)", values);
    ASSERT_TRUE(upper);
    Value v = upper->evaluate();
    ASSERT_TRUE(v.isString());
    EXPECT_EQ(v.text.size(), 30u); // the field's full width, blanks included
    EXPECT_EQ(clip(v.text), "ЁЛКА ЗЕЛЁНАЯ"_cp);

    const CompileResult lower = Expression::compile("CLIP(LOWER(LOC:Name))", values);
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->evaluate().text, "ёлка зелёная"_cp);

    struct Case {
        std::string text;
        bool expected;
    };
    // '=' is case-sensitive for Cyrillic too, UPPER folds Ё and ё as well as the other letters,
    // and trailing blanks are ignored when comparing.
    const Case cases[] = {
        {"LOC:Name = '" + "Ёлка зелёная"_cp + "'", true},
        {"LOC:Name = '" + "ёлка зелёная"_cp + "'", false},
        {"UPPER(LOC:Name) = UPPER('" + "ёлка ЗЕЛЁНАЯ   "_cp + "')", true},
        {"LOC:Name > 'Zebra'", true}, // Cyrillic bytes come after Latin
        {"SUB(LOC:Name, 1, 2) = '" + "Ёл"_cp + "'", true},
    };
    for (const Case& c : cases) {
        const CompileResult r = Expression::compile(c.text, values);
        ASSERT_TRUE(r) << r.error().message;
        // The failing text is converted to UTF-8 so it reads properly in the test output.
        EXPECT_EQ(r->test(), c.expected) << platform::cp1251::toUtf8(c.text);
    }
}

TEST(Expression, DateParts)
{
    std::int32_t date = makeDate(2004, 2, 29);
    NamedValues values;
    values.add("GLO:date", &date);
    // Packs the three parts as a decimal number: 29 February 2004 gives 20040229.
    const CompileResult r = Expression::compile("YEAR(GLO:date) * 10000 + MONTH(GLO:date) * 100 + DAY(GLO:date)", values);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->evaluate().number, 20040229);
    date = 4; // the first day of the count: 1 January 1801
    EXPECT_EQ(r->evaluate().number, 18010101);
    date = 0; // no date
    // Zero and negative days are no date, so YEAR, MONTH and DAY each give 0 and so does the sum.
    EXPECT_EQ(r->evaluate().number, 0);
    date = -5;
    EXPECT_EQ(r->evaluate().number, 0);
}

TEST(Expression, NamesBindToPlacesReadAtEveryEvaluation)
{
    store::VINAP vin;
    double limit = 5;
    std::int32_t other = 1;
    NamedValues values;
    values.add("LOC:Limit", &limit);
    values.add("loc:limit", &other); // the same name in another case replaces the first binding
    values.add("LOC:Limit2", &limit);
    const RecordResolver record(vin);
    // The record resolver is asked first, then the named values.
    const ResolverChain chain{&record, &values};

    // Names resolve regardless of case, and LOC:LIMIT now refers to other while loc:limit2 refers
    // to limit. With CALC 3: 3 > 1 and 3 < 5 is true; other 4 makes 3 > 4 false; limit 2 keeps it
    // false; other 0 with limit 10 makes it true again.
    const CompileResult r = Expression::compile("vin:calc > LOC:LIMIT AND Vin:Calc < loc:limit2", chain);
    ASSERT_TRUE(r) << r.error().message;
    vin.CALC = 3;
    EXPECT_TRUE(r->test());
    other = 4;
    EXPECT_FALSE(r->test());
    limit = 2;
    EXPECT_FALSE(r->test());
    other = 0;
    limit = 10;
    EXPECT_TRUE(r->test());

    // Record fields resolve only by full name; the first resolver of a chain wins.
    EXPECT_FALSE(record.resolve("CALC"));
    store::VINAP shadow;
    const RecordResolver second(shadow);
    // second comes first in this chain, so VIN:CALC binds to shadow and not to vin, and evaluates
    // to 7.
    const ResolverChain twice{&second, &record};
    const CompileResult s = Expression::compile("VIN:CALC", twice);
    ASSERT_TRUE(s);
    shadow.CALC = 7;
    EXPECT_EQ(s->evaluate().number, 7);

    // Removal ignores case as well; afterwards the name no longer compiles.
    values.remove("LOC:LIMIT2");
    EXPECT_FALSE(Expression::compile("LOC:Limit2 = 1", values));

    // A copy is independent and evaluates the same.
    const Expression copy = r.expression();
    EXPECT_EQ(copy.test(), r->test());
    EXPECT_EQ(copy.text(), "vin:calc > LOC:LIMIT AND Vin:Calc < loc:limit2");
}

TEST(Expression, BlankTextMeansNoFilter)
{
    // A default Expression accepts every record.
    EXPECT_TRUE(Expression().test());
    const NamedValues none;
    // Empty, blank and tab-only texts compile to a filter that is always true.
    for (const char* text : {"", "   ", "\t"}) {
        const CompileResult r = Expression::compile(text, none);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->test());
    }
}

} // namespace
} // namespace zolvar::runtime::expr
