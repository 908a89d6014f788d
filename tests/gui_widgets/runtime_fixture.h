#pragma once

// A data store over a fresh working directory with NKASSA (accounts) open, a recording
// message sink whose answers a test scripts, and helpers to fill the table and to drive
// modal windows from inside their own event loop.

#include "platform/codepage.h"
#include "store/data_store.h"
#include "support/test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace zolvar::widgets::test {

using namespace zolvar::store;

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<DataStore>(dir.path(), sink, wait);
        store->loadSettings();
        store->setYear(2008);
        accounts = &store->open<NKASSA>();
    }

    /** Adds an account: number, name (UTF-8) and a sum. */
    void addAccount(int number, const std::string& name, double sum = 0)
    {
        accounts->clearBuffer();
        accounts->rec().NUMBER = number;
        accounts->rec().NAME.setUtf8(name);
        accounts->rec().SUMMA_I = sum;
        ASSERT_EQ(accounts->file().add(accounts->buffer()), 0);
    }

    /** Reads an account by number into `out`; false when there is none. */
    bool findAccount(int number, NKASSA& out)
    {
        platform::isam::IsamFile reader(NKASSA::layout());
        if (reader.open(store->hostPath(*accounts).string(), platform::isam::ReadWriteShared, "") != 0)
            return false;
        reader.clearRecord(&out);
        out.NUMBER = number;
        return reader.get(0, &out) == 0;
    }

    zolvar::test::TempDir dir;
    RecordingMessageSink sink;
    RecordingWaitNotice wait;
    std::unique_ptr<DataStore> store;
    Table<NKASSA>* accounts = nullptr;
};

/** Runs `action` once the modal window `exec` opens is up, then returns what exec returned. */
template <class Exec>
auto whileModal(Exec exec, std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* w = QApplication::activeModalWidget();
        action(w);
    });
    return exec();
}

inline void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

} // namespace zolvar::widgets::test
