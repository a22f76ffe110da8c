/*
 * Installs Qt's Russian base translation, deleting the translator and answering nullptr when
 * loading or installing it fails.
 */
#include "platform/ui/QtTranslations.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

QTranslator *installQtTranslations()
{
    // Parented to the application instance, which then owns and deletes it.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}
