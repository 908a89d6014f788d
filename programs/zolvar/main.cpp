// zolvar: the window program. It works in the directory it is started in: ZOLVAR.INI, FIRMA
// and the data folders are found there.

#include "app/ui/program.h"
#include "documents/ui/document_commands.h"
#include "goods/ui/goods_commands.h"
#include "money/ui/money_commands.h"
#include "preview/ui/report_preview.h"
#include "widgets/russian_locale.h"

#include <QApplication>

#include <filesystem>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zolvar"));
    QApplication::setApplicationVersion(QStringLiteral(ZOLVAR_VERSION));
    // The interface is Russian whatever the host's locale; before any window is made.
    zolvar::widgets::installRussian(app);
    // Every report of every window ends in the report preview.
    zolvar::preview::ui::registerReportViewer();
    // Each subsystem with windows adds its commands to the main window.
    const std::vector<zolvar::app::ui::MainWindowPart> parts = {zolvar::goods::ui::installGoodsCommands,
                                                                   zolvar::money::ui::installMoneyCommands,
                                                                   zolvar::documents::ui::installDocumentCommands};
    return zolvar::app::ui::runProgram(app, std::filesystem::current_path(), parts);
}
