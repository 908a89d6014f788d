#pragma once

// The goods transfer windows: "Импорт товара" (main menu "Импорт") and "Экспорт данных" (the
// stock list's "Э&кспорт"). The work is the core's (goods/goods_import.h, goods/stock_export.h);
// the windows take the settings, show the progress and the reports.

#include "goods/ui/goods_session.h"

#include <filesystem>
#include <functional>

class QWidget;

namespace zolvar::goods::ui {

/** "Импорт товара": settings read at opening and written at closing (also after "Отменить"). */
void openImportWindow(GoodsSession& session, QWidget* parent);

/** "Экспорт данных": after a successful export the file is handed to the file opener. */
void openExportWindow(GoodsSession& session, QWidget* parent);

/** What opens an exported file with the program the desktop associates with it. The default
 *  asks the desktop (QDesktopServices::openUrl); tests put their own here so that no spreadsheet
 *  program is started. An empty function puts the default back. */
using FileOpener = std::function<void(const std::filesystem::path&)>;
void setFileOpener(FileOpener opener);

} // namespace zolvar::goods::ui
