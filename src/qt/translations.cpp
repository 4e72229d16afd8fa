/*
 * Loads Qt's own message catalogue and installs it on the application, which must exist before the
 * call.
 */
#include "qt/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace view {

bool loadToolkitTranslations() {
    auto* t = new QTranslator(QCoreApplication::instance());
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    if (!t->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    // Installing takes no ownership; the parent given above frees the translator.
    QCoreApplication::installTranslator(t);
    return true;
}

}  // namespace view
