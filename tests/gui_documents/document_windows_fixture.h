#pragma once

// What the receipt and the sale window tests stand on: a working directory for the year 2026
// (table files, or a server database when a test asks for that engine), the goods and clients
// sessions the pick lists need, a document session on the working date 05.03.2026 whose stock
// beeps are recorded, and helpers to add clients, post documents as zolvar-admin does and read
// the stock back.

#include "documents/document_import.h"
#include "documents/stock_update.h"
#include "documents/ui/document_session.h"
#include "goods/goods_context.h"
#include "goods/ui/goods_session.h"
#include "money/ui/clients_session.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/engine_data_path.h"
#include "support/test_support.h"
#include "widgets/form_window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zolvar::documents::ui::test {

class RecordingBeeps : public StockWarnings {
public:
    void beep(int times) override { beeps.push_back(times); }
    std::vector<int> beeps;
};

inline const std::int32_t kWorkDate = runtime::makeDate(2026, 3, 5);

class DocumentWindowsTest : public ::testing::Test {
protected:
    /** Table files in the working directory unless a test says otherwise. */
    virtual zolvar::test::Engine engine() const { return zolvar::test::Engine::Sqlite; }

    void SetUp() override
    {
        data = std::make_unique<zolvar::test::EngineDataPath>(engine());
        ZOLVAR_REQUIRE_DATA_PATH(*data);
        data->writeTo(dir.path());
        widgets::FormWindow::clearDittoMemory();
        store = std::make_unique<store::DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2026);
        goodsSession = std::make_unique<goods::ui::GoodsSession>(*store, goodsCtx);
        goodsSession->workDate = kWorkDate;
        clients = std::make_unique<money::ui::ClientsSession>(*store);
        session = std::make_unique<DocumentSession>(*store, *goodsSession, *clients);
        session->workDate = kWorkDate;
        session->workYear = 2026;
        session->periodBegin = runtime::makeDate(2026, 1, 1);
        session->periodEnd = kWorkDate;
        session->warnings = &beeps;
    }

    void client(std::int16_t n, const char* name)
    {
        auto& t = store->open<store::PRIVAT>();
        t.clearBuffer();
        t.rec().NAME_IDX = n;
        t.rec().NAME.setUtf8(name);
        ASSERT_EQ(t.file().add(t.buffer()), 0);
    }
    /** A document posted as zolvar-admin posts it. */
    void post(const std::string& json)
    {
        SilentWarnings quiet;
        const auto r = importDocument(*store, nlohmann::json::parse(json), kWorkDate, quiet);
        ASSERT_NE(r.id, 0) << r.error;
    }
    /** Stock quantity by goods name, summed over the stock rows. */
    std::map<std::string, double> stock()
    {
        std::map<std::string, double> out;
        auto& t = store->open<store::VINAP>();
        store::VINAP r{};
        t.file().setBefore(-1);
        while (t.file().next(&r) == 0)
            out[r.NAME.utf8()] += r.CALC;
        return out;
    }

    zolvar::test::TempDir dir;
    std::unique_ptr<zolvar::test::EngineDataPath> data;
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    goods::GoodsContext goodsCtx;
    std::unique_ptr<goods::ui::GoodsSession> goodsSession;
    std::unique_ptr<money::ui::ClientsSession> clients;
    std::unique_ptr<DocumentSession> session;
    RecordingBeeps beeps;
};

} // namespace zolvar::documents::ui::test
