#include "framebench/Translation.h"

#include "platform/SuiteFolders.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavo {

QTranslator* InstallFramebenchTranslator(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    // The installed copy first, then the built-in one.
    const QString installed = QString::fromStdString(DataFolder()) + QStringLiteral("translations");
    if (!translator->load(QLocale(), QStringLiteral("framebench"), QStringLiteral("_"), installed) &&
        !translator->load(QLocale(), QStringLiteral("framebench"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        delete translator;
        return nullptr;
    }
    // The toolkit's own texts (message box buttons) follow the same language.
    auto* toolkit = new QTranslator(translator);
    if (toolkit->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    QCoreApplication::installTranslator(translator);
    return translator;
}

} // namespace tavo
