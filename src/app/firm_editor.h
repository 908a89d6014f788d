#pragma once

// The logic of the firm form: the record being edited and its state when the form opened, the
// preferences kept in the settings file, the password repetition rule, the save that writes
// only a changed record (with the check for another workstation's change), and the previous
// values that Ctrl+' brings back.

#include "app/working_context.h"
#include "store/data_store.h"

#include <optional>
#include <string>
#include <string_view>

namespace zolvar::app {

/** The preferences the firm form edits in the settings file. */
struct FirmPreferences {
    std::string baseCurrencyName; ///< Windows-1251, "Руб." when empty
    int language = 1;             ///< 1 "По русски", 2 "По украински"
    int prcA = 12;
    int prcB = 2;
    int clcA = 10;
    int clcB = 2;
};

class FirmEditor {
public:
    enum class SaveResult { Saved, Unchanged, ChangedElsewhere, Failed };

    /**
     * An editor over the firm record the caller has just read into FIRMA's buffer (or cleared
     * when there is none: hasRecord false). previous holds the record as last saved in this
     * form during the run; it feeds Ctrl+' and is updated by every save.
     */
    FirmEditor(store::DataStore& store, WorkingContext& ctx, bool hasRecord, std::optional<store::FIRMA>& previous);

    store::FIRMA& record() { return m_record; }
    const store::FIRMA& original() const { return m_original; }
    FirmFlags flags;
    FirmPreferences preferences;

    /** The repeated password equals the password (trailing blanks removed, case respected). */
    static bool repeatMatches(std::string_view password, std::string_view repeat);
    /** The text shown when they differ (UTF-8). */
    static const std::string& mismatchText();

    /** The price and quantity pictures of the current preferences. */
    std::string pricePicture() const;
    std::string quantityPicture() const;

    /**
     * OK: flags into FIR:STRINGV8 (positions 8 to 20 kept), "Language" written at once, the
     * other preferences into the working context (the main window writes them when it
     * closes), the pictures rebuilt; then the record is updated only if it differs from the
     * one the form opened on. ChangedElsewhere: message 38 was shown and record() now holds
     * the record as the other workstation left it; the form stays open.
     */
    SaveResult save();

    /** The value Ctrl+' restores for a field ("FIR:NAME" or "NAME"), Windows-1251 without
     *  trailing blanks: from the record last saved in this form, or else from the record as
     *  the form opened. nullopt for a field the firm record does not have. */
    std::optional<std::string> previousValue(std::string_view field) const;

private:
    store::DataStore& m_store;
    WorkingContext& m_ctx;
    bool m_hasRecord;
    std::optional<store::FIRMA>& m_previous;
    store::FIRMA m_record;
    store::FIRMA m_original;
};

} // namespace zolvar::app
