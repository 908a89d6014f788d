// The template engine printing a sales register against reading the same documents through
// the keyed-table driver, in the same run.
//
//   build/template_bench --benchmark_min_time=1
//
// The register has 9 990 documents of two lines each: a run may take 10 000 passes (command
// lines, printed lines and records together), so this is the largest register one run prints
// whole. The engine reads the template file once and repeats the detail line it keeps; per
// document it reads the header, looks the client up, reads the lines for the VAT split and
// fills eight fields. The baseline does the same reads and nothing else, so the ratio is the
// cost of the printing itself.

#include "platform/codepage.h"
#include "platform/isam/isam_error.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "templates/print_template.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace zolvar;
namespace fs = std::filesystem;

namespace {

// With two lines per document, kDocuments sets the size of the whole register; the print check
// expects kDocuments + 2 report lines.
constexpr int kDocuments = 9'990;
constexpr int kClients = 50;

// Written to disk as cp1251, with a FONT command, one heading line, a detail block that repeats
// per document, and one total line.
const char* const kRegister =
    ".    FONT 8 1 Register\n"
    "REGISTER @ДАТА#####\n"
    ".DETAIL\n"
    "|@С###|@-Н_ДОК#|@-ДАТАД###|@КЛИЕНТ#################|@-СНД1########|@-СН18########|@-СНД2########|"
    "@-СУММА#######|@-СУММАО######|\n"
    ".END\n"
    "TOTAL @-ИСУММ####### @-ИСНД1####### @-ИСН18####### @-ИСНД2#######\n";

struct Fixture {
    fs::path dir;
    store::RecordingMessageSink messages;
    store::SilentWaitNotice wait;
    std::unique_ptr<store::DataStore> db;
    templates::PrintContext ctx;
    // A copy of document 1's header, used to reset the header record before each print pass.
    store::DDECRASE first;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "zolvar-template-bench-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place; if no directory can be made, the run aborts.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
        db = std::make_unique<store::DataStore>(dir, messages, wait);
        db->loadSettings();
        db->setYear(2008);
        fs::create_directories(dir / "TEMPLATE");
        // The file is written in binary mode so the cp1251 bytes are stored unchanged.
        std::ofstream(dir / "TEMPLATE" / "factou50.txt", std::ios::binary)
            << platform::cp1251::fromUtf8(kRegister);

        auto& vat = db->open<store::NDS>();
        // Three VAT letters; the lines' UNIT strings end in A or B, two of them.
        for (auto [letter, rate] : {std::pair{"A", 20.0}, {"B", 10.0}, {"C", 0.0}}) {
            vat.rec().LETTER = letter;
            vat.rec().NDS = rate;
            vat.file().add(vat.buffer());
        }
        auto& clients = db->open<store::PRIVAT>();
        for (int c = 1; c <= kClients; ++c) {
            // The buffer is cleared for each client so no field carries over from the one before.
            clients.clearBuffer();
            clients.rec().NAME_IDX = static_cast<std::int16_t>(c);
            clients.rec().NAME.setUtf8("Покупатель " + std::to_string(c));
            clients.file().add(clients.buffer());
        }
        auto& headers = db->open<store::DDECRASE>();
        auto& lines = db->open<store::DECRASE>();
        headers.file().stream();
        lines.file().stream();
        const std::int32_t jan1 = runtime::makeDate(2008, 1, 1);
        for (int d = 1; d <= kDocuments; ++d) {
            store::DDECRASE& h = headers.rec();
            h = store::DDECRASE{};
            h.DOCID = d;
            // Spreads the documents over the year in whole days: d = 1 gives jan1 + 0, d = 4995
            // gives jan1 + 180, and d = 9990 gives jan1 + 360.
            h.DATE = jan1 + d * 360 / kDocuments;
            // Gives client indexes 1 to 50, matching the loaded clients; for example, d = 50 gives
            // 1 and d = 49 gives 50.
            h.PRV_IDX = static_cast<std::int16_t>(d % kClients + 1);
            h.DOCNUMBER.setUtf8(std::to_string(d));
            h.SUMMA = 300 + d % 100;
            h.SUMMA1 = h.SUMMA;
            headers.file().add(headers.buffer());
            if (d == 1)
                first = h;
            for (int l = 0; l < 2; ++l) {
                store::DECRASE& line = lines.rec();
                line = store::DECRASE{};
                line.DOCID = d;
                line.NAME.setUtf8(l == 0 ? "Сахар" : "Чай");
                line.CALC = 1 + l;
                // The first line always sums to 100; the second gives 200 to 299, depending on d.
                line.SUMMA = l == 0 ? 100 : 200 + d % 100;
                line.UNIT = l == 0 ? "kg   A" : "pk   B";
                lines.file().add(lines.buffer());
            }
        }
        headers.file().flush();
        lines.file().flush();
        // Everything is closed after loading; each benchmark opens what it uses.
        db->closeAll();

        ctx.templateDir = dir / "TEMPLATE";
        // The work date and today are both set to document 1's date.
        ctx.workDate = first.DATE;
        ctx.workYear = 2008;
        ctx.today = first.DATE;
        ctx.courierNew = true;
    }
    ~Fixture()
    {
        db.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_PrintSalesRegister(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Each pass starts from the same current header record, document 1.
        f.db->table<store::DDECRASE>().rec() = f.first;
        runtime::Report report;
        const auto result = templates::PrintTemplate(2, "factou50.txt", f.ctx, *f.db, report);
        // A short or failed print stops the benchmark, instead of timing a partial register.
        if (result != templates::PrintResult::Printed || report.lines().size() != kDocuments + 2) {
            state.SkipWithError("the register did not print whole");
            break;
        }
        benchmark::DoNotOptimize(report.lines().data());
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_PrintSalesRegister)->Unit(benchmark::kMillisecond);

// The same reads through the driver: the headers in date order, each one's client and lines.
void BM_ReadSalesRegisterRaw(benchmark::State& state)
{
    Fixture& f = fixture();
    auto& headers = f.db->table<store::DDECRASE>();
    auto& lines = f.db->table<store::DECRASE>();
    auto& clients = f.db->table<store::PRIVAT>();
    auto& vat = f.db->table<store::NDS>();
    f.db->open(headers);
    f.db->open(lines);
    f.db->open(clients);
    f.db->open(vat);
    const int byDate = headers.layout().keyIndex("KEY_DATE");
    const int byDoc = lines.layout().keyIndex("KEY_DOCID");
    const int byIdx = clients.layout().keyIndex("KEY_NAME_IDX");
    const int byLetter = vat.layout().keyIndex("KEY_LETTER");
    for (auto _ : state) {
        double total = 0;
        // Positioning starts from document 1's header with DOCID cleared.
        store::DDECRASE key = f.first;
        key.DOCID = 0;
        headers.file().setAt(byDate, &key);
        int count = 0;
        while (headers.file().next(headers.buffer()) == platform::isam::NoError) {
            clients.rec().NAME_IDX = headers.rec().PRV_IDX;
            clients.file().get(byIdx, clients.buffer());
            store::DECRASE lineKey;
            lineKey.DOCID = headers.rec().DOCID;
            // Lines are positioned by DOCID, and the inner loop stops at the first line of another
            // document.
            lines.file().setAt(byDoc, &lineKey);
            while (lines.file().next(lines.buffer()) == platform::isam::NoError &&
                   lines.rec().DOCID == lineKey.DOCID)
                total += lines.rec().SUMMA;
            // The VAT rate is looked up once per pass, not once per document.
            if (count == 0) {
                vat.rec().LETTER = "A";
                vat.file().get(byLetter, vat.buffer());
            }
            ++count;
        }
        // Fewer documents read than loaded marks the benchmark skipped.
        if (count != kDocuments) {
            state.SkipWithError("not every document was read");
            break;
        }
        benchmark::DoNotOptimize(total);
    }
    // The tables opened above are closed after timing, which the print benchmark does not need.
    f.db->closeAll();
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_ReadSalesRegisterRaw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
