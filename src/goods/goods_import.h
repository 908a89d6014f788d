#pragma once

// "Импорт товара": goods cards made from a semicolon-separated text file of names and prices.
//
//   Сахар;45,50          a goods line: name ";" price
//   Сахар;Рога;45,50     with the maker column: name ";" maker ";" price
//   обувь;;              a group line: at most one character after the first ";" (or ";;")
//
// Every card gets the next free code, a purchase price of price × rate, a retail and a
// wholesale price of purchase × factor rounded (below 100 to 0.1, from 100 to 10, half away
// from zero; exact decimal arithmetic), the units "Штук"/"Мест" and one piece per package.
// A card whose name, purchase and retail price (letter case aside) already exist is not added
// again. Goods groups met in the file join the goods-group list (pick-list kind 4) once.
//
// A line that is not a goods line, a group line or blank — a price that is no plain number
// ("12,34,56", "abc"), a line with control bytes (binary data), a line without ";" — is
// refused: it makes no card, the import goes on, and the final report counts the refused lines
// and names the first. Cards are written in transactions of a few hundred, so a failure or a
// stop keeps what was committed before it.

#include "platform/profile.h"
#include "platform/text_file.h"
#include "runtime/amount.h"
#include "runtime/batch_pass.h"
#include "store/data_store.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zolvar::goods {

/** "Десят.разд.": the decimal separator of the prices in the file. */
enum class DecimalSeparator { Comma, Point, Minus };

/** The import's settings (texts Windows-1251) with the defaults used when a key is missing. */
struct ImportSettings {
    bool makerColumn = false;    ///< "Import"/"STATE": goods lines carry a maker column
    bool groupLines = false;     ///< "Import"/"GRP": group lines set the group of the lines after them
    std::string maker;           ///< "Import"/"STATES": maker of every card without a maker column
    std::string group;           ///< "Import"/"GROUPS": group of every card without group lines
    double markup = 1.5;         ///< "Other"/"CTORG" (`GLO:CTorg`)
    double wholesale = 1.4;      ///< "Other"/"COPT" (`GLO:COpt`)
    double rate = 1;             ///< "Other"/"CURS"; 0 counts as 1
    DecimalSeparator separator = DecimalSeparator::Comma; ///< not kept: "," at every opening
    std::string fileName;        ///< "FileNames"/"ASCLIST", the Windows-style name of the file
    std::filesystem::path hostFile; ///< when set, the host file read instead (zolvar-admin)

    ImportSettings();
};

/** The import file's name when the window opens: "IMPORT\ASSORT.CSV". */
inline constexpr std::string_view kImportFileName = "IMPORT\\ASSORT.CSV";

/** What the window reads at opening: writes "IMPORT\ASSORT.CSV" to "FileNames"/"ASCLIST" and
 *  takes it, then reads the "Import" keys, "CTORG", "COPT" and "CURS". */
ImportSettings openImportSettings(platform::Profile& profile);
/** The same settings read without writing anything (the file name is "IMPORT\ASSORT.CSV"). */
ImportSettings readImportSettings(const platform::Profile& profile);
/** What the window writes at closing: the "Import" keys, "CTORG", "COPT", "CURS". */
bool writeImportSettings(platform::Profile& profile, const ImportSettings& settings);
/** The chosen file becomes "FileNames"/"ASCLIST". */
bool writeImportFileName(platform::Profile& profile, std::string_view fileName);

/** One line of the file, taken apart (texts Windows-1251, quotes removed, cut to their fields). */
struct ImportLine {
    enum class Kind { Blank, Group, Goods, Refused };
    Kind kind = Kind::Blank;
    std::string name;      ///< goods name (30), or the group name of a group line (25)
    std::string maker;     ///< with the maker column: the text between the first and second ";"
    std::string priceText; ///< the rest of a goods line
    std::string reason;    ///< why a line was refused (UTF-8)
};

/** Classify and split one line. The price is not read here (see importPrice). */
ImportLine parseImportLine(std::string_view line, bool makerColumn);

/** True for a group line: at most one character follows the first ";", or the first ";;". */
bool isGroupLine(std::string_view line);

/** Double quotes dropped: each quote character goes, of two in a row the second stays. */
std::string removeQuotes(std::string_view text);

/**
 * The price text as a number: the first occurrence of the separator becomes "." (nothing for
 * "."); blanks around it are ignored; blank text is 0. Otherwise it must be a plain decimal
 * number (optional sign, digits, at most one "."); anything else is nullopt.
 */
std::optional<runtime::Amount> importPrice(std::string_view text, DecimalSeparator separator);

/** A sale price as the import rounds it: below 100 to 0.1, from 100 on to 10, half away from zero. */
runtime::Amount importRound(runtime::Amount value);

/** The three prices of a card from the price read: purchase = price × rate (rate 0 counts as 1),
 *  retail = purchase × markup and wholesale = purchase × wholesale factor, each rounded. */
struct ImportPrices {
    runtime::Amount purchase;
    runtime::Amount retail;
    runtime::Amount wholesale;
};
ImportPrices importPrices(runtime::Amount price, const ImportSettings& settings);

/** What an import did. */
struct ImportOutcome {
    bool opened = false;               ///< the file could be opened
    std::string openError;             ///< the driver's error of a failed open (UTF-8)
    std::int64_t linesRead = 0;        ///< non-blank lines
    std::int64_t imported = 0;         ///< cards added (and committed)
    std::int64_t existing = 0;         ///< goods lines whose card was there already
    std::int64_t groupsAdded = 0;      ///< goods groups added to the list
    std::int64_t refused = 0;          ///< lines refused (see the file comment)
    std::int64_t firstRefusedLine = 0; ///< line number of the first refused line
    std::string firstRefusedReason;    ///< and why (UTF-8)
    std::int64_t failed = 0;           ///< cards whose add failed (shown at once)
    bool stopped = false;              ///< a commit failed or the user stopped: the rest was not read
};

/** The final report: caption and text (UTF-8, "|" starts a new line). */
struct ImportReport {
    std::string caption;
    std::string text;
    bool error = false;
};
ImportReport importReport(const ImportOutcome& outcome);

/**
 * The import as a resumable pass: each step reads up to maxRecords lines and commits the cards
 * it added in one transaction over ASSORT (a goods group is added to LSTTYPES at once). Errors of single cards go to
 * the store's message sink ("Ошибка при добавлении записи:|…", caption "Ошибка") and the pass
 * goes on; a failed commit is shown the same way and ends the pass.
 */
class GoodsImport : public runtime::BatchPass {
public:
    /** Opens ASSORT, LSTTYPES and the file (settings.fileName through the working directory's
     *  paths). The settings are copied. */
    GoodsImport(store::DataStore& store, const ImportSettings& settings);
    ~GoodsImport() override;

    runtime::BatchProgress step(int maxRecords) override;
    void cancel() override;

    const ImportOutcome& outcome() const { return m_outcome; }

    /** Called every 20th card with its running number (picture "n04"), "." and the name (UTF-8). */
    void setProgress(std::function<void(const std::string&)> progress) { m_progress = std::move(progress); }

private:
    void handleLine(const std::string& line);
    void addGroup(const std::string& name);
    void addCard(const ImportLine& line, runtime::Amount price);
    void showAddError(const std::string& errorText, std::int32_t code);
    std::int32_t highestCode();

    store::DataStore& m_store;
    ImportSettings m_settings;
    store::Table<store::ASSORT>& m_cards;
    store::Table<store::LSTTYPES>& m_lists;
    platform::TextFileReader m_file;
    ImportOutcome m_outcome;
    runtime::BatchProgress m_progressState;
    std::function<void(const std::string&)> m_progress;
    std::string m_currentGroup;
    std::int32_t m_nextCode = 1;
    std::int64_t m_batchImported = 0;
    std::int64_t m_counted = 0; ///< cards counted for the progress text
};

/** Run the whole import (zolvar-admin, tests): the pass driven to its end. */
ImportOutcome runImport(store::DataStore& store, const ImportSettings& settings, int batch = 2000);

} // namespace zolvar::goods
