#pragma once

// A working directory with its firm record, a data store over it with a recording message
// sink, and a start window played by a script of answers.

#include "app/startup.h"
#include "app/working_context.h"
#include "platform/codepage.h"
#include "runtime/date.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zolvar::app::test {

using platform::cp1251::operator""_cp;

/** The start window as a list of answers; records every view it was shown. */
class ScriptedPrompt : public StartPrompt {
public:
    explicit ScriptedPrompt(std::vector<StartAnswer> answers) : m_answers(std::move(answers)) {}
    StartAnswer next(const StartView& view) override
    {
        views.push_back(view);
        if (m_next < m_answers.size())
            return m_answers[m_next++];
        return {}; // Exit: a script that runs out must not loop for ever
    }
    void close() override { ++closed; }

    std::vector<StartView> views;
    int closed = 0;

private:
    std::vector<StartAnswer> m_answers;
    std::size_t m_next = 0;
};

inline StartAnswer answer(StartAnswer::Kind kind, std::string password = {}, int year = 0, std::string dataPath = {})
{
    StartAnswer a;
    a.kind = kind;
    a.password = std::move(password);
    a.year = year;
    a.dataPath = std::move(dataPath);
    return a;
}

inline StartAnswer continueWith(std::string password, int year = 0)
{
    return answer(StartAnswer::Kind::Continue, std::move(password), year);
}

class AppTest : public ::testing::Test {
protected:
    /** 15 June 2026 stands for today. */
    static std::int32_t today() { return runtime::makeDate(2026, 6, 15); }

    std::unique_ptr<store::DataStore> makeStore()
    {
        auto s = std::make_unique<store::DataStore>(dir(), sink, wait);
        s->setAccessRetryLimit(30);
        return s;
    }

    /** FIRMA in the working directory with one record holding the two passwords. */
    void makeFirm(std::string chief, std::string storekeeper, std::string stringv8 = {})
    {
        auto s = makeStore();
        auto& firma = s->open<store::FIRMA>();
        firma.clearBuffer();
        firma.rec().NAME = "ООО Ромашка"_cp;
        firma.rec().PASSWORD = chief;
        firma.rec().PASSWORD0 = storekeeper;
        firma.rec().STRINGV8 = stringv8;
        ASSERT_EQ(firma.file().add(firma.buffer()), 0);
    }

    int login(std::vector<StartAnswer> answers)
    {
        store = makeStore();
        prompt = std::make_unique<ScriptedPrompt>(std::move(answers));
        Startup startup(*store, ctx, today());
        return startup.run(*prompt);
    }

    /** The working directory. */
    std::filesystem::path dir() const { return m_tmp->path(); }
    /** Start over in an empty working directory. */
    void freshDirectory()
    {
        store.reset();
        m_tmp = std::make_unique<zolvar::test::TempDir>();
        sink.clear();
        ctx = WorkingContext{};
    }

    std::unique_ptr<zolvar::test::TempDir> m_tmp = std::make_unique<zolvar::test::TempDir>();
    store::RecordingMessageSink sink;
    store::RecordingWaitNotice wait;
    std::unique_ptr<store::DataStore> store;
    std::unique_ptr<ScriptedPrompt> prompt;
    WorkingContext ctx;
};

} // namespace zolvar::app::test
