#pragma once

// The working context: the values every window of the run reads (working date and year,
// current account, goods-group filter, VAT, printing geometry, backup device, access level,
// template set, preferences). One object lives for the whole run; the main window owns it and
// passes it to whoever needs it.

#include "app/firm_flags.h"

#include <cstdint>
#include <string>

namespace zolvar::app {

enum class AccessLevel { Chief = 0, Storekeeper = 1 };

struct WorkingContext {
    std::int32_t date = 0;      ///< GLO:date, always inside the working year
    int year = 0;               ///< working year
    AccessLevel access = AccessLevel::Chief;

    std::int32_t kasNumber = 0; ///< GLO:KASNUMBER, 0 = none
    std::string kasName;        ///< name of that account (Windows-1251)
    std::string groups;         ///< GLO:Groups, goods-group filter, empty = all (Windows-1251)
    /** GLO:Group (Windows-1251): one value for the stock lists and reports and for the clients
     *  list and the debtors report; whichever window set it last decides. */
    std::string group;

    double nds = 18;            ///< default VAT, percent
    int xpos = 5;               ///< left print margin, mm
    int ypos = 5;               ///< top print margin, mm
    int width = 190;            ///< page width, mm
    int height = 270;           ///< page length, mm
    std::string device = "A:\\"; ///< backup device
    int priceOpt = 1;           ///< print the wholesale price in the price list

    int prcA = 12;              ///< price entry: total digits
    int prcB = 2;               ///< price entry: decimals
    int clcA = 10;              ///< quantity entry: total digits
    int clcB = 2;               ///< quantity entry: decimals
    std::string baseCurrencyName; ///< accounting currency name (Windows-1251), never empty
    bool otherTemplates = false;  ///< "Другие шаблоны"
    int language = 1;           ///< amounts in words: 1 Russian, otherwise Ukrainian

    FirmFlags flags;            ///< preferences of the firm record
    std::string pricePicture = "@n-_12.2";
    std::string quantityPicture = "@n-_10.2";

    /** Rebuild the two pictures from the precision values. */
    void rebuildPictures();
};

} // namespace zolvar::app
