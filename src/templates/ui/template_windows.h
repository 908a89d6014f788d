#pragma once

// The windows of the document templates: the choice of the template a kind of document is
// printed with ("Выбор документа для печати", with adding, renaming and deleting templates)
// and the printing of the prepared report lines through the report preview.

#include "store/catalogue.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

class QWidget;

namespace zolvar::store {
class DataStore;
}

namespace zolvar::templates::ui {

/**
 * ChooseTemplate: the templates of a kind ("factou", "factin" or "kassa"; the money kinds
 * "kassai"... list as "kassa") in TEM1:TYPE, TEM1:NUMBER order, tabs "Выбранные" (blank
 * TEM1:LABEL) and "Все". "&Выбрать" remembers the number under the kind's key of
 * "SaveTemplate" and returns the record (its font size 0 given as 8: see
 * templates::templateChoice); closing otherwise returns nullopt.
 *
 * "&Добавить" copies the highlighted template to the next free number of its half, opens
 * the copy in the editor and rebuilds the list; "&Изменить" asks for a new title and writes it
 * into the header line and the list; "&Удалить" asks message 32 and removes the files and the
 * record. `programDirs` are searched for the editor first.
 */
std::optional<store::TEMPLST> ChooseTemplate(store::DataStore& store, std::string_view kind, QWidget* parent,
                                             const std::vector<std::filesystem::path>& programDirs);

/**
 * PrintReportLines: the lines of MREPORT into a report ("Courier", lines of 160 characters)
 * with the progress window "Формирование отчета" ("Выполнено N%", "Страница N, обработано
 * записей M", "Обработка завершена"), then the report preview (widgets::showReport) with the
 * title `reportName`. False when the user cancelled or no preview is registered.
 */
bool PrintReportLines(store::DataStore& store, std::string_view reportName, QWidget* parent);

} // namespace zolvar::templates::ui
