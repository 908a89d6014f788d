// zolvar: the window program. It works in the directory it is started in: ZOLVAR.INI, FIRMA
// and the data folders are found there.

#include "app/ui/program.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvar"));
    QApplication::setApplicationVersion(QStringLiteral(ZOLVAR_VERSION));
    return zolvar::app::ui::runProgram(app, std::filesystem::current_path());
}
