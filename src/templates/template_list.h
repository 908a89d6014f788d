#pragma once

// The template list TEMPLST kept in step with the template files of the template directory.

#include <string_view>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::templates {

/**
 * RebuildTemplateList: list the "*.txt" files of the template directory (the directory of the
 * store's TEMPLST file) and keep one TEMPLST record per template: number = characters 7-8 of
 * the file name (0-99), kind = characters 1-6 in lower case ("factin", "factou", "factoe",
 * "storel", and "kassai"/"kassao"/"kassal", which share the type "kassa": a later file with the
 * same number refreshes the same record); title, font size and landscape flag from the file's
 * header line. Other files are skipped. With mode "Create" the list is emptied first, so it
 * holds exactly the files there are; the emptying and the new list are one transaction, so
 * another workstation never sees a half list and a failure leaves the old list whole.
 *
 * A file that cannot be opened stops the rebuild with the box "Нет файла " + its name (caption
 * "Ошибка " + the error code under the picture "n3"); a record that cannot be written with
 * "Ошибка создания списка документов.|" + the error text (caption: the error code).
 * Returns the number of templates listed, or -1 when it stopped (nothing changed).
 */
int RebuildTemplateList(store::DataStore& store, std::string_view mode);

} // namespace zolvar::templates
