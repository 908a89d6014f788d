// main() of the window test programs: one QApplication for the whole run, on the offscreen
// platform unless the caller chose another, Russian like the program.

#include "widgets/russian_locale.h"
#include "widgets/title_fit.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // As the program does: Russian whatever the locale the tests run under.
    zolvar::widgets::installRussian(app);
    zolvar::widgets::installTitleFit(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
