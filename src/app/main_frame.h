#pragma once

// What the main window does apart from showing itself: the tables it keeps open, the current
// account, the working date rule, the periods of the document lists, the backup command, the
// backup device rule and the closing. The window is a thin layer over this class.

#include "app/working_context.h"
#include "store/data_store.h"

#include <cstdint>
#include <string>

namespace zolvar::app {

/** The period a document list opens on, with the number of records of its table. */
struct ListPeriod {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::int64_t records = 0;
};

/** The document tables whose lists open on a computed period. */
enum class PeriodTable { Receipts /* IINCRASE */, Sales /* DDECRASE */, Money /* KASSA */ };

class MainFrame {
public:
    /** today is injectable for tests (0 = the real today). */
    MainFrame(store::DataStore& store, WorkingContext& ctx, std::int32_t today = 0);

    store::DataStore& store() { return m_store; }
    WorkingContext& context() { return m_ctx; }

    /**
     * The data side of the main window's start: open the kept tables, read the firm record
     * and its preference flags, set the working date to today's day and month in the working
     * year, select the current account. A stopping message throws store::StopProgram.
     */
    void initialise();

    /** The tables kept open for the whole run, in their opening order. */
    static const std::vector<std::string_view>& keptTables();

    /** Read the first firm record into FIRMA's buffer; false (buffer cleared) when there is none. */
    bool readFirm();

    /** Look up the account "КАССА"; add it numbered after the highest account number when
     *  missing; make it the current account. */
    void selectCurrentAccount();

    /** Today's day and month in the working year (28 February for 29 February in a common year). */
    std::int32_t todayInWorkingYear() const;

    /** The working date entry accepted: a date of another year becomes today's day and month
     *  in the working year. Returns the date now in force. */
    std::int32_t acceptWorkingDate(std::int32_t date);

    /** The first and the last document date of a list's table, by its date key; 1 January of
     *  the working year for either when there is none; the last only up to 31 December. */
    ListPeriod listPeriod(PeriodTable table);

    /** The backup question (UTF-8). */
    std::string backupQuestion() const;
    /** The backup command line (Windows-1251): "Archive"/"Backup" (default "Rar.exe a -wC:\
     *  ljpd@rzvrozc.dls " + device) + "d" + year + " " + data path + "data" + year + "\*.*". */
    std::string backupCommandLine() const;

    /** The backup device entry accepted: "X:\" with X from A to Z is kept (the letter
     *  upper-cased), anything else becomes "F:\". False when the value was replaced. */
    bool acceptDevice(std::string device);

    /** Closing: save the context settings and close every table. False when the settings
     *  file could not be written (the tables are closed all the same). */
    bool close();

    /** The backup's end: close every table without saving anything else. */
    void closeTablesOnly();

private:
    store::DataStore& m_store;
    WorkingContext& m_ctx;
    std::int32_t m_today;
};

} // namespace zolvar::app
