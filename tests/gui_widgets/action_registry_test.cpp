// The main window's command registry: a declared command waits, disabled, for the subsystem
// that implements it; an implemented one runs through the window's runner.

#include "widgets/action_registry.h"

#include <QAction>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolvar::widgets::test {

TEST(ActionRegistry, ACommandRunsOnlyOnceImplementedAndThroughTheRunner)
{
    QAction stock;
    QAction exit;
    ActionRegistry registry;
    registry.declare("stock", &stock, false);
    registry.declare("exit", &exit, true);
    EXPECT_FALSE(stock.isEnabled());
    EXPECT_TRUE(exit.isEnabled());
    EXPECT_EQ(registry.action("stock"), &stock);
    EXPECT_EQ(registry.action("sales"), nullptr);

    std::vector<std::string> log;
    registry.setRunner([&log](const std::function<void()>& command) {
        log.push_back("before");
        command();
        log.push_back("after");
    });
    stock.trigger(); // disabled and not implemented: nothing
    EXPECT_TRUE(log.empty());

    EXPECT_FALSE(registry.implement("sales", [] {})) << "no such command declared";
    ASSERT_TRUE(registry.implement("stock", [&log] { log.push_back("stock"); }));
    EXPECT_FALSE(registry.implement("stock", [&log] { log.push_back("again"); })) << "one owner per command";
    EXPECT_TRUE(stock.isEnabled());
    EXPECT_TRUE(registry.implemented("stock"));
    stock.trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "stock", "after"}));
}

} // namespace zolvar::widgets::test
