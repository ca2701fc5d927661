#include "TraditionalChinese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool TraditionalChinese::install()
{
    QLocale::setDefault(locale());
    // Owned by the application, which reads it for as long as it runs.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_TW"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
