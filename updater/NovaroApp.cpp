#include "updater/NovaroApp.h"

#include "updater/NovaroArgs.h"
#include "updater/NovaroDlg.h"

#include "platform/InstanceLock.h"
#include "platform/ProgramFolder.h"
#include "platform/SuiteFolders.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

namespace tavo {

namespace {

// The window states that stay until the user acts: a screenshot shows one.
bool IsRestingState(int state, bool started)
{
    return !started || state == kStateNewerFound || state >= kStateComplete;
}

} // namespace

CNovaroApp::CNovaroApp(int argc, char** argv) : m_argv(argv, argv + argc)
{
    m_args = ParseNovaroArgs(m_argv);
}

int CNovaroApp::Run()
{
    if (m_args.help) {
        std::fputs(NovaroUsage(), stdout);
        return 0;
    }
    if (!m_args.error.empty()) {
        std::fprintf(stderr, "Novaro: %s\n%s", m_args.error.c_str(), NovaroUsage());
        return 2;
    }
    // A second update run beside a first would race it for the same files:
    // the first one's window is the user's.
    CInstanceLock lock;
    const bool second = !m_args.manifestUrl.empty() && m_args.screenshotPath.empty() &&
                        lock.TryLock(UpdaterLockPath(TempFolder())) == CInstanceLock::Result::HeldElsewhere;
    if (second)
        std::fprintf(stderr, "Novaro: an update is running already\n");

    // Qt sees only the program name: a title or URL that happens to look like
    // a Qt option must stay an argument of ours.
    int qtArgc = 1;
    std::string program = m_argv.empty() ? std::string("Novaro") : m_argv[0];
    char* qtArgv[] = {program.data(), nullptr};
    QApplication app(qtArgc, qtArgv);

    QTranslator translator;
    QTranslator toolkit; // the toolkit's own buttons in the same language
    const QString installed = QString::fromStdString(DataFolder()) + QStringLiteral("translations");
    if (translator.load(QLocale::system(), QStringLiteral("novaro"), QStringLiteral("_"), installed) ||
        translator.load(QLocale::system(), QStringLiteral("novaro"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
        if (toolkit.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&toolkit);
        QApplication::installTranslator(&translator);
    }

    if (second) {
        // Started from a menu, the user sees no terminal.
        QMessageBox box(QMessageBox::Information, QCoreApplication::translate("tavo::CNovaroApp", "Novaro"),
                        QCoreApplication::translate("tavo::CNovaroApp",
                                                    "An update is running already. Its window shows how far it is."),
                        QMessageBox::Ok);
        box.setObjectName(QStringLiteral("secondUpdaterBox"));
        box.exec();
        return 0;
    }

    CNovaroDlg dlg(m_args);
    if (m_args.screenshotPath.empty()) {
        dlg.exec();
        return 0;
    }

    const bool started = !m_args.manifestUrl.empty();
    const QString target = QString::fromStdString(m_args.screenshotPath);
    int result = 1;
    auto shoot = [&] {
        result = dlg.grab().save(target, "PNG") ? 0 : 1;
        app.quit();
    };
    QObject::connect(&dlg, &CNovaroDlg::stateShown, &dlg, [&](int state) {
        if (IsRestingState(state, started))
            QTimer::singleShot(0, &dlg, shoot);
    });
    // A run that never settles is still pictured.
    QTimer::singleShot(30000, &dlg, shoot);
    dlg.show();
    if (!started)
        QTimer::singleShot(0, &dlg, shoot);
    app.exec();
    return result;
}

} // namespace tavo
