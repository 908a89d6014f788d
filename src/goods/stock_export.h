#pragma once

// "Экспорт данных": every stock row (VINAP in name order, no filter) written as a
// comma-separated text file for a spreadsheet, with the columns the user ticked:
//
//   Наименование,Код товара,Цена закуп.,...,Группа
//   Сахар,12,45.50,...,Продукты
//
// Numbers with "." and two decimals, "-" when negative, no thousands separator, never cut
// to a width; the code as a plain integer; texts unquoted (a comma inside a name is written as
// it is, as the file has always been made). The file is Windows-1251 with CR LF line ends and
// replaces the old one only when it is complete.

#include "platform/profile.h"
#include "store/data_store.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zolvar::goods {

/** The columns after the name, in file order, each with its "Export" key. */
struct ExportColumns {
    bool code = false;         ///< "DATE": `VIN:NUMBER`
    bool purchase = false;     ///< "PRICE_IN": `VIN:PRICE`
    bool retail = false;       ///< "PRICE_OUT": `VIN:PRICE1`
    bool wholesale = false;    ///< "PRICE_OUT1": `VIN:CALC1`
    bool quantity = false;     ///< "CALC": `VIN:CALC`
    bool purchaseSum = false;  ///< "SUMMA_IN": `VIN:SUMMA`
    bool retailSum = false;    ///< "SUMMA_OUT": `VIN:SUMMA1`
    bool wholesaleSum = false; ///< "SUMMA_OUT1": `VIN:CALC1` × `VIN:CALC`, exact
    bool group = false;        ///< "GRP": `VIN:SKLAD`
};

/** The export file's name when the window opens: "EXPORT\ASSORT.CSV". */
inline constexpr std::string_view kExportFileName = "EXPORT\\ASSORT.CSV";

/** Opening the window: "EXPORT\ASSORT.CSV" written to "FileNames"/"ASCLIST"; returns it. */
std::string openExportFileName(platform::Profile& profile);
/** The "Export" keys (missing = off). */
ExportColumns readExportColumns(const platform::Profile& profile);
bool writeExportColumns(platform::Profile& profile, const ExportColumns& columns);

/** The header line (Windows-1251). */
std::string exportHeader(const ExportColumns& columns);
/** One row's line (Windows-1251). */
std::string exportLine(const store::VINAP& row, const ExportColumns& columns);

struct ExportResult {
    bool ok = false;
    std::int64_t rows = 0;
    std::filesystem::path path; ///< the host path written
    std::string error;          ///< why it failed (UTF-8)
};

/** The host path of a Windows-style export file name ("EXPORT\ASSORT.CSV"), its missing
 *  directories created; nullopt (message 101 shown) when they cannot be. */
std::optional<std::filesystem::path> exportPath(store::DataStore& store, std::string_view fileName);

/**
 * Write the file at `path` (a host path; its directory must exist). The rows are read through a handle of their own in one
 * snapshot, so the stock list's position and buffer stay as they are. On failure the old
 * file is left whole and a message (caption "Ошибка") goes to the store's sink.
 */
ExportResult exportStock(store::DataStore& store, const ExportColumns& columns, const std::filesystem::path& path);

} // namespace zolvar::goods
