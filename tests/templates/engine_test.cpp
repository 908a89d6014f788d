// The template engine over real table files: single documents, registers in every mode, the
// list of money movements, the command lines, the profile names and the failures.

#include "template_fixture.h"

#include "platform/isam/isam_error.h"

namespace zolvar::templates::test {
namespace {

using Lines = std::vector<std::string>;

// Fixture over the loaded test data. doc1() and income4() give the sales document and the money
// movement that most cases print, and each case sets its record with setSales or setKassa before
// calling print().
class Engine : public TemplateTest {
protected:
    void SetUp() override
    {
        TemplateTest::SetUp();
        loadData();
    }
    // Document 1 as the prints below show it: number 15, total 1234.50, and two lines, Сахар 10 at
    // 50.00 and Чай 5 at 146.90.
    store::DDECRASE doc1() { return salesDoc(1, day(5, 3), 1, 1234.5, "15", 1000); }
    // The income printed below as order N 104 for ООО "Ромашка", with 1500.50 in. Its PRV_IDX of 1
    // prints as "Безнал".
    store::KASSA income4()
    {
        store::KASSA k = movement(4, day(5, 3), "ООО \"Ромашка\"", 0, 1500.5);
        k.NAME1.setUtf8("Оплата товара");
        k.PRV_IDX = 1;
        return k;
    }
};

TEST_F(Engine, SalesInvoicePrintsLinesTotalsVatAndAmountInWordsInTheirColumns)
{
    // A field starts at "@" and is as wide as its whole run, prefix and "#" included.
    // "@-СУММА#######" is 14 wide, so 1234.50 is right-aligned as "       1234.50". "@-Н_ДОК###"
    // is 10 wide, so "15" is followed by eight blanks. In these templates "-" marks sales fields,
    // "+" receipt fields and "$" movement fields.
    writeTemplate("factou01.txt",
                  "Накладная N @-Н_ДОК### от @-ДАТАД#### (@-датад##)\n"
                  "Покупатель: @КЛИЕНТ##############\n"
                  ".DETAIL\n"
                  "@С## @-ТОВАР##### @-К####### @-ЦП####### @-СУММТ######## @-НДС# @-ПРО##### @*ГРУППА##\n"
                  ".END\n"
                  "Итого: @-СУММА#######  НДС: @-СНДС########  Без НДС: @-СУММАН######\n"
                  "Строк: @ВПН########## Кол-во: @-ВК###### @-ВКПР#######\n"
                  "@-СУММА_ПРОПИСЬЮ####################\n"
                  "@-СУММА+ПРОПИСЬЮ####################\n"
                  "@-СУММА+ПРОПИСЬЮ####################\n");
    setSales(doc1());
    // VAT 150.11 is 500 × 20/120 + 734.50 × 10/110 = 83.333… + 66.772…, rounded once; rounding
    // each part first would give 150.10. 1084.39 = 1234.50 − 150.11. The words are cut at the
    // 36-wide field, where the 36th character is the blank after "четыре" and is trimmed. The
    // first continuation takes the rest, and the second finds nothing and prints an empty line.
    const Lines expected = {
        "Накладная N 15         от 05/03/2008  (05/03/08 )",
        "Покупатель: ООО \"Ромашка\"",
        "   1 Сахар             10.00       50.00          500.00  20.00 Россия     Бакалея",
        "   2 Чай                5.00      146.90          734.50  10.00 Индия      Бакалея",
        "Итого:        1234.50  НДС:         150.11  Без НДС:        1084.39",
        "Строк: Два            Кол-во:      15.00 Пятнадцать",
        "Одна тысяча  двести тридцать четыре",
        "рубля 50 копеек",
        "",
    };
    EXPECT_EQ(print("factou01.txt"), expected);
    EXPECT_EQ(lastResult, PrintResult::Printed);
    // The caller's current document is in its buffer again.
    EXPECT_EQ(store->table<store::DDECRASE>().rec().DOCID, 1);
}

TEST_F(Engine, AmountInWordsFlowsOverTwoAndThreeContinuationFields)
{
    setSales(doc1());
    // DocSum is summed from the lines, so the words are printed after the detail section.
    writeTemplate("factou02.txt", ".DETAIL\n\n.END\n[@-СУММА_ПРОПИСЬЮ####]\n[@-СУММА+ПРОПИСЬЮ####]\n"
                                  "[@СУММА+ПРОПИСЬЮ#####]\n[@-СУММА+ПРОПИСЬЮ####]\n");
    // Every field here is 20 wide, with or without "-", and the text is cut at that width rather
    // than between words. "Одна тысяча  двести " is exactly 20 characters, so "рубля" splits into
    // "рубл" and "я". The fourth field has nothing left and prints 20 blanks. The two empty lines
    // are the detail line, once per line of document 1.
    const Lines expected = {
        "",
        "",
        "[Одна тысяча  двести ]",
        "[тридцать четыре рубл]",
        "[я 50 копеек         ]",
        "[                    ]",
    };
    EXPECT_EQ(print("factou02.txt"), expected);
}

TEST_F(Engine, DetailSectionCommands)
{
    struct Case {
        const char* what;
        const char* text;
        Lines expected;
    };
    // From the cases: the four-wide counter "@С##" prints blank before any detail pass. ".detail"
    // in lower case is ignored like ".PAGE". After ".RESET" the counter restarts at 1 and the
    // total is still 1234.50, not twice that.
    const Case cases[] = {
        {"no .DETAIL: every line once", "A @С##\nB\n", {"A", "B"}},
        {".DETAIL at the very end prints nothing more", "A\n.DETAIL\n", {"A"}},
        {".DETAIL followed by a command prints no detail line (one record is passed)",
         ".DETAIL\n.END\nB @С##\n",
         {"B    1"}},
        {".DETAIL with trailing blanks on the command line", ".DETAIL   \n@-ТОВАР####\n", {"Сахар", "Чай"}},
        {".RESET lists the same lines again with fresh totals",
         ".DETAIL\n@С## @-ТОВАР####\n.RESET\n.DETAIL\n@С## @-ТОВАР####\n.END\n@-СУММА#######",
         {"   1 Сахар", "   2 Чай", "   1 Сахар", "   2 Чай", "       1234.50"}},
        {"unknown command lines are ignored", ".PAGE\nA\n.detail\nB\n", {"A", "B"}},
        {"the header line starting with . is a command, not printed", ".    FONT12 1 Накладная\nA\n", {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeTemplate("factou03.txt", c.text);
        setSales(doc1());
        EXPECT_EQ(print("factou03.txt"), c.expected);
    }
}

TEST_F(Engine, DocumentWithoutLinesPrintsNoDetailLine)
{
    // For this document the detail prints nothing, and the total after it comes out as 0.00 in its
    // 14-wide field.
    writeTemplate("factou04.txt", "A\n.DETAIL\n@С## @-ТОВАР####\nB @-СУММА#######\n");
    setSales(salesDoc(9, day(5, 3), 1, 0, "99"));
    EXPECT_EQ(print("factou04.txt"), (Lines{"A", "B           0.00"}));
}

/** Blanks inside brackets trimmed and runs of blanks made one: compares values, not layout. */
std::string values(std::string line)
{
    std::string out;
    // First pass: drops a blank at the start, after a blank, or after "[". For example, "[
    // 20][0.3     ]" becomes "[20][0.3 ]", leaving at most one blank before each "]".
    for (char c : line)
        if (!(c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '[')))
            out += c;
    std::string tidy;
    // Second pass: removes that one blank, giving "[20][0.3]".
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!(out[i] == ' ' && i + 1 < out.size() && out[i + 1] == ']'))
            tidy += out[i];
    return tidy;
}

TEST_F(Engine, LineDocumentAndMovementValuesByName)
{
    struct Case {
        const char* fields;
        const char* expected;
    };
    // The second line of document 1: Чай, 5 at 146.90 (purchase 100), 10 % VAT, 20 to a box.
    const Case lineCases[] = {
        {"[@-КУ#####][@-КМ##########][@-к#########]", "[20][0.3][0.00]"},
        {"[@-ЦЗН#########][@-ЦРН#########][@-ЦПН#########]", "[90.91][133.55][133.55]"},
        {"[@-СУММТН#########][@-СТНДС#########][@-СУММО#########]", "[667.73][66.77][0.00]"},
        {"[@-Ш###][@-ШТ##][@-МС###][@-ГРУППА##]", "[пач][пач][Мест][]"},
        {"[@-ПРО####][@*ТОВАР####][@*ПРО#####][@*ГРУППА###][@*ЦЗ#######][@*ЦР#######]",
         "[Индия][Чай][Индия][Бакалея][100.00][146.90]"},
    };
    for (const Case& c : lineCases) {
        SCOPED_TRACE(c.fields);
        // With no ".END", the detail line repeats for both lines of document 1, so lines[1] holds
        // the values of the second line.
        writeTemplate("factou20.txt", std::string(".DETAIL\n") + c.fields + "\n");
        setSales(doc1());
        const Lines lines = print("factou20.txt");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(values(lines[1]), c.expected);
    }

    // Document values are printed after a detail section with an empty line, so the lines have
    // been summed first. Document 1's two lines give two empty lines, which puts the values in
    // lines[2].
    const Case documentCases[] = {
        {"[@-СУММ0Н###][@-СУММАНП#########][@-СУММАО#########][@-ИНСП#########]",
         "[0][1084.39][1000.00][0.00]"},
        {"[@-СУММАО_ПРОПИСЬЮ#################]", "[Одна тысяча рублей]"},
        {"[@-ДОКУМЕНТ####][@-ПРИМЕЧАНИЕ###][@-датао##][@-ДАТАО####]", "[][][15/03/08][15/03/2008]"},
    };
    for (const Case& c : documentCases) {
        SCOPED_TRACE(c.fields);
        writeTemplate("factou21.txt", std::string(".DETAIL\n\n.END\n") + c.fields + "\n");
        setSales(doc1());
        const Lines lines = print("factou21.txt");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(values(lines[2]), c.expected);
    }

    // A movement of 105 with PERCENT 20 and LOGICAL 5. The expected 5.00 and 17.50 match 105 ×
    // 5/105 and 105 × 20/120, and 105 is also the "Сто пять рублей" of the words field.
    store::KASSA k = movement(9, day(5, 3), "Касса", 105, 0);
    k.PERCENT = 20;
    k.LOGICAL = 5;
    k.NAME2.setUtf8("Услуги связи");
    k.DOCUMENT.setUtf8("Счет 77");
    const Case movementCases[] = {
        {"[@$НСП##][@$-СНСП#######][@$+СНСП#######][@$НДС###][@$-СНДС#######]",
         "[5][5.00][0.00][20.00][17.50]"},
        {"[@$ТОВАР/УСЛУГА####][@$ДОКУМЕНТ###][@$ДАТАО####]", "[Услуги связи][Счет 77][15.03.2008]"},
        {"[@$-СУММА_ПРОПИСЬЮ#########][@$-СУММА+ПРОПИСЬЮ################]", "[Сто пять рублей][]"},
    };
    for (const Case& c : movementCases) {
        SCOPED_TRACE(c.fields);
        writeTemplate("kassao02.txt", std::string(c.fields) + "\n");
        setKassa(k);
        const Lines lines = print("kassao02.txt");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(values(lines[0]), c.expected);
    }
}

TEST_F(Engine, ClientMonthPrintsTheBuyersGoodsOfTheMonthWithoutCountingLines)
{
    // With clientMonth set, the detail lists the buyer's goods for the month, so a third line,
    // Сахар at 236.00, appears. The total is 500 + 734.50 + 236 = 1470.50, while the counter stays
    // blank and the quantity total is 0.00.
    ctx.clientMonth = true;
    writeTemplate("factou05.txt",
                  ".DETAIL\n@-ТОВАР#### @-СУММТ######## @С##\n.END\n@-СУММА####### @-ВК######\n");
    setSales(doc1());
    const Lines expected = {"Сахар                500.00", "Чай                  734.50",
                            "Сахар                236.00", "       1470.50       0.00"};
    EXPECT_EQ(print("factou05.txt"), expected);
}

TEST_F(Engine, SalesRegisterInEveryMode)
{
    writeTemplate(
        "factou50.txt",
        ".DETAIL\n@-Н_ДОК# @КЛИЕНТ###### @-СУММА####### @-СНД1######### @-СНДС######## @-СУММА-#######\n"
        ".END\n@-ИСУММ####### @-ИСНД2######## @-ИСУМ2Н####### @-ИСН18######## @-ИСУ18Н####### "
        "@-ИСУММО####### @С###\n");
    const std::string doc15 =
        "15       ООО \"Ромашка\"        1234.50           66.77         667.73            0.00";
    const std::string doc16 =
        "16       ИП Петров Пет         100.00            0.00           0.00          100.00";
    const std::string doc17 =
        "17       ООО \"Ромашка\"         236.00            0.00           0.00            0.00";
    const std::string doc12 =
        "12       ООО \"Ромашка\"          50.00            0.00           0.00            0.00";
    struct Case {
        int mode;
        Lines expected;
    };
    // The totals follow the documents listed. Modes 1 and 4 give 1234.50 + 100 = 1334.50 over 2
    // documents. Modes 2 and 5 add document 17 for 1570.50 over 3. Mode 3 lists 15, 17 and 12 for
    // 1234.50 + 236 + 50 = 1520.50.
    const Case cases[] = {
        {1,
         {doc15, doc16,
          "       1334.50           83.33          416.67                                         1000.00    "
          " 2"}},
        {2,
         {doc15, doc16, doc17,
          "       1570.50           83.33          416.67           36.00          200.00         1000.00    "
          " 3"}},
        {3,
         {doc15, doc17, doc12,
          "       1520.50           91.67          458.33           36.00          200.00         1000.00    "
          " 3"}},
        {4,
         {doc15, doc16,
          "       1334.50           83.33          416.67                                         1000.00    "
          " 2"}},
        {5,
         {doc15, doc16, doc17,
          "       1570.50           83.33          416.67           36.00          200.00         1000.00    "
          " 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setSales(doc1());
        EXPECT_EQ(print("factou50.txt", c.mode), c.expected);
    }
}

TEST_F(Engine, ReceiptDocumentAndRegister)
{
    store::IINCRASE r;
    r.DOCID = 1;
    r.DATE = day(4, 3);
    r.DATE_RET = day(5, 3);
    r.PRV_IDX = 2;
    r.SUMMA = 240;
    r.DOCNUMBER.setUtf8("П-1");

    writeTemplate("factin01.txt",
                  "@+Н_ДОК# @КЛИЕНТ######\n.DETAIL\n@С## @+ТОВАР## @+К####### @+ЦЗ######## "
                  "@+ЦР######## @+СУММР######## @+Ш##\n.END\n@+СУММАР####### @+ВК###### @+СУММА#######\n");
    setReceipt(r);
    // Line sums are quantity times sale price: 2 × 146.90 = 293.80 and 2 × 25.00 = 50.00. The
    // receipt sum 343.80 adds them and 4.00 adds the quantities, while СУММА prints the record's
    // own 240.00.
    const Lines single = {
        "П-1      ИП Петров Пет",
        "   1 Чай             2.00       100.00       146.90          293.80 пач",
        "   2 Соль            2.00        20.00        25.00           50.00 кг",
        "         343.80       4.00         240.00",
    };
    EXPECT_EQ(print("factin01.txt"), single);

    writeTemplate("factin50.txt", ".DETAIL\n@+Н_ДОК# @+ДАТАО#### @+ИСУММ####### @С###\n");
    struct Case {
        int mode;
        Lines expected;
    };
    const Case cases[] = {
        {1, {}}, // the starting document is not of the working date
        {2, {"П-1      05/03/2008          240.00     1", "П-2      12/03/2008          280.00     2"}},
        {3, {"П-1      05/03/2008          240.00     1"}},
        {5, {"П-1      05/03/2008          240.00     1"}}, // payment date is the working date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setReceipt(r);
        EXPECT_EQ(print("factin50.txt", c.mode), c.expected);
    }
}

TEST_F(Engine, MoneyListWithOpeningBalanceInEveryMode)
{
    writeTemplate(
        "kassal50.txt",
        "Сальдо @$САЛЬДО#######\n.DETAIL\n@$ДАТАД### @$КОМУ######### @$-СУММА####### @$+СУММА####### "
        "@$САЛЬДО#######\n.END\n@$-ИСУММ####### @$+ИСУММ####### @$ИСУММ######## @$ИР##### @$ИП#####\n");
    const std::string bank = "05.03.2008 Банк                     300.00            0.00";
    const std::string in4 = "05.03.2008 ООО \"Ромашка\"              0.00         1500.50";
    const std::string out8 = "06.03.2008 ООО \"Ромашка\"            100.00            0.00";
    struct Case {
        int mode;
        Lines expected;
    };
    // Mode 1 starts from an opening balance of 800.00: minus 300 gives 500.00, plus 1500.50 gives
    // 2000.50, with one expense and one income counted. Mode 2 starts from 0.00 and runs 1000.00,
    // 800.00, 500.00, 2000.50, 1900.50; its expenses total 200 + 300 + 100 = 600.00 over 3
    // movements. Modes 4 and 6 list only the income, and modes 5 and 8 add the expense of 06.03.
    const Case cases[] = {
        {1,
         {"Сальдо          800.00", bank + "          500.00", in4 + "         2000.50",
          "         300.00         1500.50         1200.50         1         1"}},
        {2,
         {"Сальдо            0.00",
          "01.02.2008 ООО \"Ромашка\"              0.00         1000.00         1000.00",
          "04.03.2008 ИП Петров                200.00            0.00          800.00",
          bank + "          500.00", in4 + "         2000.50", out8 + "         1900.50",
          "         600.00         2500.50         1900.50         3         2"}},
        {3,
         {"Сальдо            0.00",
          "01.02.2008 ООО \"Ромашка\"              0.00         1000.00         1000.00",
          in4 + "         2500.50", out8 + "         2400.50",
          "         100.00         2500.50         2400.50         1         2"}},
        {4,
         {"Сальдо          800.00", in4 + "         2300.50",
          "           0.00         1500.50         1500.50         0         1"}},
        {5,
         {"Сальдо          800.00", in4 + "         2300.50", out8 + "         2200.50",
          "         100.00         1500.50         1400.50         1         1"}},
        {6,
         {"Сальдо          800.00", in4 + "         2300.50",
          "           0.00         1500.50         1500.50         0         1"}},
        {8,
         {"Сальдо          800.00", in4 + "         2300.50", out8 + "         2200.50",
          "         100.00         1500.50         1400.50         1         1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setKassa(income4());
        EXPECT_EQ(print("kassal50.txt", c.mode), c.expected);
    }
}

TEST_F(Engine, MoneyListDetailMinusKeepsTheOpeningBalance)
{
    writeTemplate("kassal51.txt",
                  ".DETAIL-\n@$КОМУ######## @$-СУММА####### @$САЛЬДО#######\n.RESET\n.DETAIL+\n"
                  "@$КОМУ######## @$+СУММА####### @$САЛЬДО#######\n");
    // ".DETAIL-" lists only expenses and ".DETAIL+" only incomes. The Банк expense takes 800.00
    // down to 500.00, and the income listed after ".RESET" goes on from there: 500.00 + 1500.50 =
    // 2000.50.
    setKassa(income4());
    const Lines expected = {
        "Банк                    300.00          500.00",
        // ".RESET" starts the selection again; the balance is not summed a second time.
        "ООО \"Ромашка\"          1500.50         2000.50",
    };
    EXPECT_EQ(print("kassal51.txt", 1), expected);
}

TEST_F(Engine, CashOrderAmountsPurposeAndClient)
{
    writeTemplate("kassai01.txt",
                  "N @$Н_ДОК# от @$ДАТАД### (@$Ч#@$М#@$Г##)\n"
                  "[@$-СУММА-####] [@$КЛИЕНТ##########] [@$НАЗНАЧЕНИЕ1#########] [@$ПЛАТЕЖ#]\n"
                  "@$+СУММА_ПРОПИСЬЮ##########################\n@$+СУММА+ПРОПИСЬЮ##########\n"
                  "@$ДАТАД_СТРОКА#####\n");
    struct Case {
        double out;
        const char* name;
        const char* cashText;
        const char* client;
    };
    // The whole amount prints with "=" when there are no kopecks (1500) and with "-50" when there
    // are (1500.50).
    const Case cases[] = {
        {1500, "Банк", "[1500=        ]", "[Банк              ]"},
        {1500.5, "", "[1500-50      ]", "[ООО \"Ромашка\"     ]"}, // blank name: the client's name
    };
    for (const Case& c : cases) {
        store::KASSA k = income4();
        k.SUMMA = c.out;
        k.NAME.setUtf8(c.name);
        setKassa(k);
        const Lines lines = print("kassai01.txt");
        ASSERT_EQ(lines.size(), 5u);
        // The date parts "@$Ч#", "@$М#" and "@$Г##" are 4, 4 and 5 wide, hence "05  03  2008 ".
        // The words fit in the first field, so the continuation line is empty.
        EXPECT_EQ(lines[0], "N 104      от 05.03.2008 (05  03  2008 )");
        EXPECT_EQ(lines[1],
                  std::string(c.cashText) + " " + c.client + " [Оплата по счету N 15  ] [Безнал   ]");
        EXPECT_EQ(lines[2], "Одна тысяча  пятьсот рублей 50 копеек");
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[4], " 5 марта 2008 г.");
    }
    // No name and no client: "БЕЗ ИМЕНИ".
    store::KASSA k = movement(5, day(5, 3), "", 300, 0);
    setKassa(k);
    writeTemplate("kassao01.txt", "@$КЛИЕНТ##########\n");
    EXPECT_EQ(print("kassao01.txt"), (Lines{"БЕЗ ИМЕНИ"}));
}

TEST_F(Engine, CashOrderResetStartsAgainFromTheOrderPrinted)
{
    // A detail section of an order lists the movements after it and leaves the last one read
    // (or a cleared record) in the buffer; ".RESET" goes back to the order printing began with.
    writeTemplate("kassai02.txt", ".DETAIL\n@$Н_ДОК#\n.RESET\n[@$КОМУ##########] [@$ПЛАТЕЖ#]\n.DETAIL\n"
                                  "@$Н_ДОК#\n");
    // The detail lists movements 105 to 108. After ".RESET", order 104's client and payment kind
    // print, and the second detail lists the same four again.
    setKassa(income4());
    const Lines expected = {"105", "106", "107", "108", "[ООО \"Ромашка\"   ] [Безнал   ]",
                            "105", "106", "107", "108"};
    EXPECT_EQ(print("kassai02.txt"), expected);
}

TEST_F(Engine, DatesFirmAndNamesOutsideTheCatalogue)
{
    // The profile's [Template] section supplies names outside the catalogue. "@42" comes out
    // right-aligned as 42, while an empty value and an unknown name both give blanks of the
    // field's width.
    zolvar::test::writeFile(dir / "TEMPLATE.INI",
                            fromUtf8("[Template]\nДИРЕКТОР=Сидоров А.А.\nНОМЕР=@42\nПУСТО=\n"));
    writeTemplate("factou06.txt", "@-датад## @-ДАТАД#### @-ДАТАД_СТРОКА##### @-МЕСЯЦ# @ДАТА##### @ВРЕМЯ\n"
                                  "@М_ФИРМА############## @М_ИНН#####\n"
                                  "[@ДИРЕКТОР#####] [@НОМЕР##] [@ПУСТО####] [@НЕИЗВЕСТНО###]\n"
                                  "[@ВА#]\n");
    store::DDECRASE d = doc1();
    d.DATE = runtime::makeDate(2004, 1, 5);
    setSales(d);
    // The document date 05.01.2004 prints in short, long, words and month-name forms. "@ДАТА"
    // gives 07/03/2008 rather than the document date, and "@ВРЕМЯ" is printed as written.
    const Lines expected = {
        "05/01/04  05/01/2004   5 января 2004 г.   январь   07/03/2008 @ВРЕМЯ",
        "ООО \"Зольвар-Трейд\"    6901000001",
        "[Сидоров А.А.  ] [      42] [          ] [              ]",
        "[Руб.]",
    };
    EXPECT_EQ(print("factou06.txt"), expected);
}

TEST_F(Engine, RecordsNotFoundAreClearedAndTheDefaultVatRateUsed)
{
    // Document 20 refers to client 77. The client field prints blank, the country blank and the
    // catalogue price 0.00. The default rate of 18 % applies, so the VAT in 118 is 118 × 18/118 =
    // 18.00.
    store::DECRASE l = salesLine(20, 0, "Нечто", 1, 118, "шт   Z");
    add(l);
    ctx.defaultVat = 18;
    writeTemplate("factou07.txt",
                  "[@КЛИЕНТ###]\n.DETAIL\n@-ТОВАР## @-НДС# @-СТНДС######## [@-ПРО#] [@*ЦР######]\n");
    setSales(salesDoc(20, day(5, 3), 77, 118, "20"));
    EXPECT_EQ(print("factou07.txt"),
              (Lines{"[          ]", "Нечто      18.00           18.00 [      ] [      0.00]"}));
}

TEST_F(Engine, SumsAndVatArePrintedFromExactDecimals)
{
    // As doubles 0.085 + 0.7 is 0.7849999999999999 (printed 0.78) and the VAT in 0.715 at 10 %
    // is 0.06499999999999999 (printed 0.06); the exact values are 0.785 and 0.065.
    add(salesLine(30, 0, "Гвозди", 1, 0.085, "шт   C"));
    add(salesLine(30, 0, "Шурупы", 1, 0.7, "шт   C"));
    store::DECRASE l = salesLine(31, 0, "Болты", 5, 0.143, "шт   B");
    l.SUMMA = 0.715;
    add(l);
    writeTemplate("factou08.txt",
                  ".DETAIL\n@-ТОВАР## @-СТНДС## @-СУММТН#\n.END\nИтого: @-СУММА### @-СУММАН##\n");
    setSales(salesDoc(30, day(5, 3), 1, 0.785, "30"));
    // Rounding is half up on the exact values: 0.085 prints 0.09, and the total 0.785 prints 0.79
    // both with and without VAT. For document 31, 0.715 prints 0.72, its VAT 0.065 prints 0.07,
    // and the sum without VAT is 0.715 − 0.065 = 0.65.
    EXPECT_EQ(print("factou08.txt"), (Lines{"Гвозди         0.00      0.09", "Шурупы         0.00      0.70",
                                            "Итого:       0.79       0.79"}));
    setSales(salesDoc(31, day(5, 3), 1, 0.715, "31"));
    EXPECT_EQ(print("factou08.txt"),
              (Lines{"Болты          0.07      0.65", "Итого:       0.72       0.65"}));
}

TEST_F(Engine, ReportFormatFollowsTheTemplateEntryAndPreferences)
{
    writeTemplate("factou08.txt", "A\n");
    setSales(doc1());
    // Font 12 in landscape turns the page to 270 wide by 190 high, with a line height of 4.
    ctx.fontNumber = 12;
    ctx.landscape = true;
    ctx.bold = true;
    print("factou08.txt");
    EXPECT_EQ(lastFormat.fontSize, 12);
    EXPECT_EQ(lastFormat.lineHeight, 4);
    EXPECT_TRUE(lastFormat.landscape);
    EXPECT_EQ(lastFormat.width, 270);
    EXPECT_EQ(lastFormat.height, 190);
    EXPECT_TRUE(lastFormat.bold);
    EXPECT_EQ(lastFormat.fontName, "Courier New");
    EXPECT_EQ(lastFormat.charset, 204);

    // A default context has no template folder, so it is set again. With no preferences the format
    // falls back to font size 8, line height 3 and the "Consultant" font, in portrait.
    ctx = PrintContext{};
    ctx.templateDir = dir / "TEMPLATE";
    print("factou08.txt");
    EXPECT_EQ(lastFormat.fontSize, 8);
    EXPECT_EQ(lastFormat.lineHeight, 3);
    EXPECT_EQ(lastFormat.fontName, "Consultant");
    EXPECT_FALSE(lastFormat.landscape);
}

TEST_F(Engine, MissingTemplateShowsItsMessageAndPrintsNothing)
{
    setSales(doc1());
    // PrintTemplate is called directly so the report can be inspected. With no file, nothing is
    // begun, and one message shows the full path looked for and, after "|", the platform's text
    // for error 2.
    runtime::Report report;
    EXPECT_EQ(PrintTemplate(0, "factou99.txt", ctx, *store, report), PrintResult::NoTemplate);
    EXPECT_FALSE(report.begun());
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].caption, "Ошибка   2");
    EXPECT_EQ(sink.shown()[0].text, "Нет файла-шаблона:" + (dir / "TEMPLATE" / "factou99.txt").string() +
                                        "|" + platform::isam::errorText(2));

    // The list of money movements sums its opening balance before it looks for the file; the
    // caller's current movement is still in its buffer afterwards.
    setKassa(income4());
    EXPECT_EQ(PrintTemplate(1, "kassal99.txt", ctx, *store, report), PrintResult::NoTemplate);
    EXPECT_EQ(store->table<store::KASSA>().rec().ID, 4);
    EXPECT_DOUBLE_EQ(store->table<store::KASSA>().rec().SUMMA1, 1500.5);
}

TEST_F(Engine, TemplateNameIsFoundWhateverItsLetterCase)
{
    // Files written in upper case are found from lower-case names, Cyrillic letters included.
    writeTemplate("FACTOU09.TXT", "A\n");
    writeTemplate("FACTOU16-КОПИЯ.TXT", "B\n");
    setSales(doc1());
    EXPECT_EQ(print("factou09.txt"), (Lines{"A"}));
    EXPECT_EQ(print("factou16-копия.txt"), (Lines{"B"}));
}

TEST_F(Engine, DetailWithoutDataStopsAtTheTenThousandPassLimit)
{
    // This detail section has no data to end it, so the print stops at kMaxTemplatePasses and
    // reports TooBig with its message. Each detail line comes out empty, as the last line shows.
    writeTemplate("kassai50.txt", "A\n.DETAIL\n@С####\n");
    setKassa(income4());
    const Lines lines = print("kassai50.txt");
    EXPECT_EQ(lastResult, PrintResult::TooBig);
    ASSERT_EQ(sink.shown().size(), 1u);
    EXPECT_EQ(sink.shown()[0].caption, "Ошибка");
    EXPECT_EQ(sink.shown()[0].text, "|Слишком большой документ!|Больше 10000 строк!");
    // Pass 1 prints "A", pass 2 reads ".DETAIL", each further pass prints the detail line.
    EXPECT_EQ(lines.size(), 1u + (kMaxTemplatePasses - 2));
    EXPECT_EQ(lines.back(), "");
}

TEST_F(Engine, BadTemplatesGiveAClearResult)
{
    setSales(doc1());
    // A line of exactly 255 characters prints whole; a longer one is cut at 255.
    const std::string long255 = "@-СУММА#######" + std::string(241, 'x');
    // The 14-wide sum field plus 241 "x" is exactly 255 characters and prints whole. The 300 "y"
    // lose their last 45.
    writeTemplate("factou10.txt", long255 + "\n" + std::string(300, 'y') + "\n");
    Lines lines = print("factou10.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "          0.00" + std::string(241, 'x'));
    EXPECT_EQ(lines[1], std::string(255, 'y'));

    // "@" and 200 "#": an unknown one-character name in a 162-wide field, then 39 "#".
    writeTemplate("factou11.txt", "@" + std::string(200, '#') + "\n");
    EXPECT_EQ(print("factou11.txt"), (Lines{std::string(162, ' ') + std::string(39, '#')}));

    // An empty file prints an empty report.
    writeTemplate("factou12.txt", "");
    EXPECT_TRUE(print("factou12.txt").empty());
    EXPECT_EQ(lastResult, PrintResult::Printed);

    // A binary file: every byte value, NULs included, and no final line end.
    std::string binary;
    // 37 and 256 share no factor, so (i × 37 + 11) modulo 256 runs through all 256 byte values,
    // each 16 times in 4096 bytes. The test checks only that the file was found.
    for (int i = 0; i < 4096; ++i)
        binary += static_cast<char>((i * 37 + 11) % 256);
    zolvar::test::writeFile(dir / "TEMPLATE" / "factou13.txt", binary);
    print("factou13.txt");
    EXPECT_NE(lastResult, PrintResult::NoTemplate);

    // A 180-character name, and names with a folder in them, are missing templates.
    sink.clear();
    runtime::Report report;
    EXPECT_EQ(PrintTemplate(0, "factou14" + std::string(172, 'q'), ctx, *store, report),
              PrintResult::NoTemplate);
    EXPECT_EQ(PrintTemplate(0, "../TEMPLATE.INI", ctx, *store, report), PrintResult::NoTemplate);
    EXPECT_EQ(sink.shown().size(), 2u);
}

} // namespace
} // namespace zolvar::templates::test
