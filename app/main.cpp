/*
 * Starts the program. It parses the command line, builds the application object (which shows the
 * main frame maximized) and then takes one of three paths. A scripted open-window run, a
 * screenshot run, or the normal event loop. --open wins over --screenshot, and --screen and
 * --connect only feed those runs. A malformed --open or --screen value is reported on stderr and
 * ends the program with 1 before any run starts.
 */
#include "app/shell/BusdeskApp.h"
#include "app/shell/DlgConnect.h"
#include "app/shell/MainFrame.h"
#include "app/shell/Screenshot.h"
#include "platform/NetLine.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

// A COM number, or the port number a network line gets; 0 for neither.
int LineNumber(const QString& text)
{
    // Text that parses whole as an integer, e.g. "3", is returned as is. Other text is trimmed and
    // handed to PortNumberOfLine, and text it gives no number for yields 0.
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    if (isNumber)
        return n;
    return static_cast<int>(tavo::PortNumberOfLine(text.trimmed().toStdString()).value_or(0));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    QCommandLineParser parser;
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save the main window (and, with --connect-dialog, the "
                                                 "connect dialog) as a PNG image to PATH and exit."),
                                  QStringLiteral("PATH"));
    QCommandLineOption connectDialog(QStringLiteral("connect-dialog"),
                                     QStringLiteral("With --screenshot: picture the connect dialog."));
    QCommandLineOption connectTo(QStringLiteral("connect"),
                                 QStringLiteral("With --screenshot: connect to COM<N> (or a network line "
                                                "tcp://HOST:PORT, rfc2217://HOST:PORT) first and show the "
                                                "board list and the command bar."),
                                 QStringLiteral("N"));
    // The list of kind names in the help text is filled in from OpenKindNames when the program
    // runs.
    QCommandLineOption openWindow(QStringLiteral("open"),
                                  QStringLiteral("With --connect: open that drive window (%1) for the slave, the "
                                                 "first drive without one.")
                                      .arg(tavo::OpenKindNames()),
                                  QStringLiteral("KIND[:SLAVE]"));
    QCommandLineOption screenSize(QStringLiteral("screen"),
                                  QStringLiteral("With --open: size the main window WxH, show the command bar and "
                                                 "picture the whole main window."),
                                  QStringLiteral("WxH"));
    QCommandLineOption reconnect(QStringLiteral("reconnect"),
                                 QStringLiteral("A lost line is looked for again (the same port or the same USB "
                                                "converter) while the drive windows stay open."));
    parser.addOption(reconnect);
    parser.addOption(screenshot);
    parser.addOption(screenSize);
    parser.addOption(openWindow);
    parser.addOption(connectDialog);
    parser.addOption(connectTo);
    // An unknown option or a missing option value makes process() print an error and end the
    // program, before any window exists.
    parser.process(app);

    tavo::CBusdeskApp busdesk;
    // Only a false result stops the program here, with exit code 1.
    if (!busdesk.InitInstance(app))
        return 1;
    // Set before either scripted run, so those runs reconnect too.
    if (parser.isSet(reconnect))
        busdesk.MainFrame()->SetReconnect(true, tavo::CDlgConnect::ReconnectLimitSetting());

    if (parser.isSet(openWindow)) {
        QString error;
        const auto request = tavo::ParseOpenRequest(parser.value(openWindow), &error);
        if (!request) {
            std::fprintf(stderr, "TavoMOTION: --open: %s\n", qPrintable(error));
            return 1;
        }
        // A value like "1280x720" splits into two parts and gives 1280×720. "1280", "1280x720x1"
        // or "axb" give an empty size (text that is not a number turns into 0), and the value is
        // rejected.
        QSize screen;
        if (parser.isSet(screenSize)) {
            const QStringList wh = parser.value(screenSize).split(QLatin1Char('x'));
            screen = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
            if (screen.isEmpty()) {
                std::fprintf(stderr, "TavoMOTION: --screen: WxH expected\n");
                return 1;
            }
        }
        // Unlike the screenshot run below, the line number here is taken from the --connect value
        // whether or not the option was given.
        return tavo::RunOpenWindow(*busdesk.MainFrame(), LineNumber(parser.value(connectTo)), *request,
                                   parser.value(screenshot), screen);
    }
    if (parser.isSet(screenshot))
        return tavo::RunScreenshot(*busdesk.MainFrame(), parser.value(screenshot), parser.isSet(connectDialog),
                                   parser.isSet(connectTo) ? LineNumber(parser.value(connectTo)) : 0);
    // The event loop runs only when neither scripted run took over.
    return QApplication::exec();
}
