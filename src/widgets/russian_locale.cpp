/*
 * Sets Russian as the default locale and installs Qt's Russian translator, once per process,
 * remembering the first result.
 */
#include "widgets/russian_locale.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zolvar::widgets {

bool installRussian(QApplication& app)
{
    static bool loaded = false;
    static bool done = false;
    // A later call returns the first call's result without touching the application again.
    if (done)
        return loaded;
    done = true;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    // The translator lives with the application: it is its child.
    auto* qtTexts = new QTranslator(&app);
    loaded = qtTexts->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QApplication::installTranslator(qtTexts);
    else
        delete qtTexts;
    return loaded;
}

} // namespace zolvar::widgets
