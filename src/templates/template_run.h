#pragma once

// One run of the template engine: its totals, working strings, template file and the table
// buffers it reads. Internal to the engine (PrintTemplate makes one and runs it); the
// placeholder catalogue is the run's PlaceholderValue.

#include "store/data_store.h"
#include "templates/field_filling.h"
#include "templates/print_template.h"
#include "templates/template_file.h"
#include "templates/template_totals.h"

#include <map>
#include <string>
#include <vector>

namespace zolvar::templates {

class TemplateRun {
public:
    TemplateRun(std::int16_t mode, std::string_view templateFile, const PrintContext& ctx,
                store::DataStore& store, runtime::ReportSink& sink);
    ~TemplateRun();

    PrintResult run();

    /** The value of one placeholder name (Windows-1251, trailing blanks removed). */
    FieldValue PlaceholderValue(std::string_view name);

    const TemplateTotals& totals() const { return m_t; }

private:
    enum class Kind { FactIn, FactOut, KassaOrder, KassaList, Other };
    enum class Step { Print, Skip, Exhausted };

    void openTables();
    void closeTables();
    void initialise(bool fromReset);
    void openingBalance();
    int workYear() const;
    void positionKassaList();
    Step detailStep(const std::string& command);
    bool insideRegister(std::int32_t date, std::int16_t client, bool modeFiveHolds) const;
    Step registerStep();
    Step kassaListStep(const std::string& command);
    void vatSplit();
    double vatRateOf(const runtime::FixedString<6>& unit);
    bool lookupClient(std::int16_t nameIdx);
    void lookupGoodsCard(std::int32_t number, const runtime::FixedString<30>& name, double price,
                         double price1);
    std::string profileValue(std::string_view key);
    void reportMissingTemplate(int code);
    /** The caller's current records back into their buffers, whatever the run read. */
    void restoreCallerRecords();
    void printLine(const std::string& templateLine);

    std::int16_t m_mode;
    std::string m_fileName; // as given, trailing blanks removed
    int m_number = 0;
    Kind m_kind = Kind::Other;
    bool m_register = false; // "factou"/"factin" numbered 50 and above
    const PrintContext& m_ctx;
    store::DataStore& m_store;
    runtime::ReportSink& m_sink;
    TemplateTotals m_t;

    store::Table<store::DDECRASE>& m_sales;
    store::Table<store::DECRASE>& m_salesLines;
    store::Table<store::IINCRASE>& m_receipts;
    store::Table<store::INCRASE>& m_receiptLines;
    store::Table<store::KASSA>& m_kassa;
    store::Table<store::PRIVAT>& m_clients;
    store::Table<store::ASSORT>& m_goods;
    store::Table<store::DESCRIPTOR>& m_purposes;
    store::Table<store::NDS>& m_vat;
    std::vector<store::TableBase*> m_opened;

    // The records current when printing began: ".RESET" starts the selection again from them
    // and the caller gets them back in its buffers at the end.
    store::DDECRASE m_startSales;
    store::IINCRASE m_startReceipt;
    store::KASSA m_startKassa;

    // Working strings of the run.
    std::string m_continuation1; // rest of "@-"/"@+"/"@$-" amounts in words
    std::string m_continuation2; // rest of "@-СУММАО" and "@$+СУММА" in words
    std::string m_savedName;     // "kassal": the starting movement's payer, payment type, goods/service
    std::string m_savedName1;
    std::string m_savedName2;

    std::map<char, double> m_vatRates;
    std::map<std::string, std::string> m_profileValues; // section "Template" as read, by upper-cased key
};

} // namespace zolvar::templates
