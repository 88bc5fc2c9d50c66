#include "app/shell/BusdeskApp.h"

#include "app/shell/MainFrame.h"
#include "platform/SuiteFolders.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tavo {

bool InstallTavoMotionTranslator(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    // The installed copy first (a newer translation may be dropped there), then the built-in one.
    const QString installed = QString::fromStdString(DataFolder()) + QStringLiteral("translations");
    if (!translator->load(QLocale(), QStringLiteral("tavomotion"), QStringLiteral("_"), installed) &&
        !translator->load(QLocale(), QStringLiteral("tavomotion"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        delete translator;
        return false;
    }
    // The toolkit's own texts (message box buttons) follow the same language.
    auto* toolkit = new QTranslator(translator);
    if (toolkit->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    QCoreApplication::installTranslator(translator);
    return true;
}

CBusdeskApp::CBusdeskApp() = default;
CBusdeskApp::~CBusdeskApp() = default;

bool CBusdeskApp::InitInstance(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("TavoMOTION"));
    InstallTavoMotionTranslator(app);
    m_mainFrame = std::make_unique<CMainFrame>();
    m_mainFrame->showMaximized();
    return true;
}

} // namespace tavo
