// zolvar: the window program. It works in the directory it is started in: ZOLVAR.INI, FIRMA
// and the data folders are found there.

#include "app/ui/program.h"
#include "goods/ui/goods_commands.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <filesystem>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvar"));
    QApplication::setApplicationVersion(QStringLiteral(ZOLVAR_VERSION));
    // The interface is Russian whatever the host's locale: Qt's own buttons ("Да", "Нет",
    // "Отмена") and dialogs follow it. A missing translation leaves them in English.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // Each subsystem with windows adds its commands to the main window.
    const std::vector<zolvar::app::ui::MainWindowPart> parts = {zolvar::goods::ui::installGoodsCommands};
    return zolvar::app::ui::runProgram(app, std::filesystem::current_path(), parts);
}
