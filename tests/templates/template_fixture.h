#pragma once

// A working directory with a data store (year 2008), a template folder and a small set of
// documents, clients, goods cards, VAT rates and money movements in real table files. The
// tests write a template, make a record current and compare the printed lines.

#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"
#include "templates/field_filling.h"
#include "templates/print_template.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zolvar::templates::test {

using platform::cp1251::fromUtf8;
using platform::cp1251::toUtf8;

inline std::int32_t day(int d, int m, int y = 2008)
{
    return runtime::makeDate(y, m, d);
}

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        std::filesystem::create_directories(dir / "TEMPLATE");
        ctx.templateDir = dir / "TEMPLATE";
        ctx.profilePath = dir / "TEMPLATE.INI";
        ctx.workDate = day(5, 3);
        ctx.workYear = 2008;
        ctx.kasNumber = 1;
        ctx.courierNew = true;
        ctx.today = day(7, 3);
        ctx.timeNow = runtime::makeTime(9, 5);
        ctx.firm.NAME.setUtf8("ООО \"Зольвар-Трейд\"");
        ctx.firm.ADRESS.setUtf8("г. Тверь, ул. Советская, 1");
        ctx.firm.FIO.setUtf8("Сидоров А.А.");
        ctx.firm.STRINGV4.setUtf8("6901000001");
    }

    /** A template file (UTF-8 text, frame characters as box drawing) in the template folder. */
    void writeTemplate(const std::string& name, const std::string& utf8)
    {
        zolvar::test::writeFile(dir / "TEMPLATE" / name, utf8ToReportFont(utf8));
    }

    template <class R> void add(const R& rec)
    {
        auto& t = store->open<R>();
        t.rec() = rec;
        ASSERT_EQ(t.file().add(t.buffer()), 0) << R::layout().label;
    }

    /** Print with the given record current; the lines in UTF-8 without trailing blanks. */
    std::vector<std::string> print(const std::string& file, int mode = 0)
    {
        runtime::Report report;
        lastResult = PrintTemplate(static_cast<std::int16_t>(mode), fromUtf8(file), ctx, *store, report);
        lastFormat = report.format();
        std::vector<std::string> out;
        for (const std::string& l : report.lines())
            out.push_back(reportFontToUtf8(runtime::clip(l)));
        return out;
    }

    void setSales(const store::DDECRASE& d) { store->table<store::DDECRASE>().rec() = d; }
    void setReceipt(const store::IINCRASE& d) { store->table<store::IINCRASE>().rec() = d; }
    void setKassa(const store::KASSA& k) { store->table<store::KASSA>().rec() = k; }

    /** The shared data set (see the .cpp of the engine tests for what it holds). */
    void loadData();

    static store::DDECRASE salesDoc(int id, std::int32_t date, int client, double summa, const char* number,
                                    double paid = 0);
    static store::DECRASE salesLine(int doc, int card, const char* name, double qty, double price,
                                    const char* unit, int client = 0, std::int32_t date = 0);
    static store::KASSA movement(int id, std::int32_t date, const char* name, double out, double in,
                                 int account = 1);

    zolvar::test::TempDir dir;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    PrintContext ctx;
    PrintResult lastResult = PrintResult::Printed;
    runtime::ReportFormat lastFormat;
};

} // namespace zolvar::templates::test
