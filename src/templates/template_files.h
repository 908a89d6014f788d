#pragma once

// What the template choice window does to the template files and their list: a copy of a
// template under the next free number, a new title in a template's header line, the removal
// of a template, and the choice each kind of document remembers in the settings file.

#include "store/catalogue.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvar::store {
class DataStore;
}

namespace zolvar::templates {

/** The TEMPLST type of a kind: "kassa" for "kassai", "kassao", "kassal" and "kassa"; the
 *  kind itself (lower case) otherwise. */
std::string templateListType(std::string_view kind);

/** The file kinds a TEMPLST type stands for: "kassa" is "kassai", "kassao" and "kassal". */
std::vector<std::string> templateFileKinds(std::string_view type);

/** kind + the number in two digits + ".txt": "factou07.txt". */
std::string templateFileName(std::string_view kind, int number);

/** Host path of the template directory: the directory of the store's TEMPLST file. */
std::filesystem::path templateDirectory(store::DataStore& store);

/** The template files of a TEMPLST type and number that exist (any letter case of the name),
 *  in the order of templateFileKinds(). */
std::vector<std::filesystem::path> templateFiles(const std::filesystem::path& dir, std::string_view type, int number);

/**
 * The number a copy of template `number` of `type` gets: the first number after it, in the
 * same half (00-49 single documents, 50-99 registers, so a copy prints what the original
 * does), with neither a file of the type's kinds nor a TEMPLST record; the search goes round
 * to the start of the half. nullopt when the half is full.
 */
std::optional<int> nextFreeTemplateNumber(store::DataStore& store, std::string_view type, int number);

/** What a change to the templates did: ok, or the reason (UTF-8, for the user). */
struct TemplateChange {
    bool ok = false;
    int number = -1; ///< the number of the copy made by copyTemplate()
    std::string error;
};

/**
 * Copy every file of template `number` of `type` to the next free number and list the copy
 * (same title, font size and orientation; shown under "Выбранные"). A copy that cannot be
 * written leaves no file and no record behind.
 */
TemplateChange copyTemplate(store::DataStore& store, std::string_view type, int number);

/**
 * Give template `number` of `type` a new title (Windows-1251, cut at 120 characters): the
 * header line of each of its files keeps characters 1-5, or 1-14 when characters 6-9 are
 * "FONT" (size and orientation stay), and the title follows; the rest of the file is kept
 * byte for byte. Each file is written to a temporary file first and then put in place, so a
 * failed write leaves the old file. The TEMPLST record's title changes too.
 */
TemplateChange retitleTemplate(store::DataStore& store, std::string_view type, int number, std::string_view title);

/** The header line `header` with a new title, as retitleTemplate() writes it. */
std::string retitledHeader(std::string_view header, std::string_view title);

/** Remove the files of template `number` of `type` and its TEMPLST record. A file that cannot
 *  be removed keeps the record. */
TemplateChange deleteTemplate(store::DataStore& store, std::string_view type, int number);

/** The label a template carries in TEMPLST (TEM1:LABEL): blank for the templates shown under
 *  "Выбранные", "-" for those only under "Все". The list is rebuilt from the files at every
 *  start, so the label is kept in the settings file (section "TemplateLabels", key type +
 *  number "n02", e.g. "factou05=-"), where the rebuild takes it from. */
std::string templateLabel(store::DataStore& store, std::string_view type, int number);

/** Show the template under "Выбранные" or not: the settings file and the TEMPLST record. */
TemplateChange setTemplateChosen(store::DataStore& store, std::string_view type, int number, bool chosen);

/** The settings key ("SaveTemplate") of a kind's remembered template: "DecNumber" for
 *  "factou", "IncNumber" for "factin", "KasNumber" for the money kinds; empty for others. */
std::string_view rememberedTemplateKey(std::string_view kind);

/** The remembered template of a kind as a document list takes it. */
struct TemplateChoice {
    int number = 0;
    int fontSize = 8;       ///< TEM1:FONTNUMBER, 0 given as 8
    bool landscape = false; ///< TEM1:ALBUM = 1
    bool listed = false;    ///< the number was found in TEMPLST
};

/** Read the kind's key of section "SaveTemplate" (default 0) and look the number up in
 *  TEMPLST; a number not listed gives the defaults (8 points, portrait). */
TemplateChoice rememberedTemplate(store::DataStore& store, std::string_view kind);

/** The choice a TEMPLST record gives (font size 0 → 8). */
TemplateChoice templateChoice(const store::TEMPLST& record);

/** Write `number` under the kind's key of section "SaveTemplate"; false when the kind has no
 *  key or the settings file could not be written. */
bool rememberTemplate(store::DataStore& store, std::string_view kind, int number);

} // namespace zolvar::templates
