/*
 * Starts the bench dialog; with --screenshot it saves an image of the dialog and exits instead of
 * waiting for the user.
 */
#include "framebench/FrameTestDlg.h"
#include "framebench/Translation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Framebench"));
    // The returned translator is not kept; on nullptr the texts stay English.
    tavo::InstallFramebenchTranslator(app);

    QCommandLineParser parser;
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Show the window, save it as a PNG image to PATH and exit."),
                                  QStringLiteral("PATH"));
    parser.addOption(screenshot);
    // process() reports an unknown option and exits.
    parser.process(app);

    tavo::CFrameTestDlg dlg;
    dlg.show();

    if (parser.isSet(screenshot)) {
        const QString path = parser.value(screenshot);
        // Once the event loop has laid the window out and painted it.
        QTimer::singleShot(200, &dlg, [&dlg, path] {
            // The exit code is 1 when the PNG could not be saved.
            QApplication::exit(dlg.grab().save(path, "PNG") ? 0 : 1);
        });
    }
    return QApplication::exec();
}
