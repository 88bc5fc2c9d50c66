/*
 * Puts the program into a known state, saves a PNG of it, and makes the save's result the event
 * loop's exit code. RunScreenshot pictures either the connect dialog or the main window after an
 * optional connection. RunOpenWindow connects, posts the open notification for a request that
 * ParseOpenRequest built from "KIND[:SLAVE]", and waits until that window stops loading. Every
 * picture is taken from a timer that fires inside QApplication::exec.
 */
#include "app/shell/Screenshot.h"

#include "app/kit/ViewRegistry.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/DlgConnect.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/NetLine.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace tavo {

int RunScreenshot(CMainFrame& frame, const QString& path, bool connectDialog, int comNumber)
{
    if (connectDialog) {
        // The start-up timer opens the dialog; picture it once it is up.
        auto* poll = new QTimer(&frame);
        // Polls every 20 ms until the active modal widget is a visible CDlgConnect; any other
        // modal widget, or none, keeps the timer running.
        QObject::connect(poll, &QTimer::timeout, [poll, path] {
            auto* dlg = qobject_cast<CDlgConnect*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            poll->stop();
            // After a 200 ms pause the dialog is grabbed and then rejected, and the loop exits
            // with 0 if the PNG was saved or 1 if not.
            QTimer::singleShot(200, dlg, [dlg, path] {
                const bool saved = dlg->grab().save(path, "PNG");
                dlg->reject();
                QApplication::exit(saved ? 0 : 1);
            });
        });
        poll->start(20);
        return QApplication::exec();
    }

    // The dialog branch above leaves the start-up timer running; this branch stops it before
    // picturing the main window.
    frame.StopStartupTimer();
    if (comNumber > 0) {
        CCommMaster& master = CCommMaster::GetInstance();
        // A failed connection returns 2 before the event loop starts, so no picture is saved.
        if (master.Connect(static_cast<std::uint8_t>(comNumber), 115200) != CCommMaster::ConnectOk)
            return 2;
        frame.LineOpened();
        frame.OnNotification(kNotifyWindowBoardList, 1, 0);
        frame.OnCommandBar();
        // A few real commands, so that the command bar shows their lines.
        if (CCommPort* port = master.GetPortAt(0)) {
            // The walk ends when NextSlave returns the slave it was given; slaves without a drive
            // are skipped.
            for (std::uint8_t slave = port->FirstSlave();;) {
                if (CBoardInterface* drive = port->GetDrive(slave))
                    drive->MoveStop(false);
                const std::uint8_t next = port->NextSlave(slave);
                if (next == slave)
                    break;
                slave = next;
            }
        }
    }
    QTimer::singleShot(400, &frame, [&frame, path] {
        QApplication::exit(frame.grab().save(path, "PNG") ? 0 : 1);
    });
    return QApplication::exec();
}

namespace {

// The window an open request made: for kinds with many, the newest.
CChildFrame* OpenedWindow(const CMainFrame& frame, WindowKind kind)
{
    // Single-instance kinds have at most one window; for the others the list's last entry is
    // taken, and an empty list gives nullptr.
    if (!KindInfo(kind).multiInstance)
        return frame.Window(kind);
    const auto& windows = frame.Windows(kind);
    return windows.empty() ? nullptr : windows.back();
}

} // namespace

QString OpenKindNames()
{
    QStringList names;
    for (const XWindowKindInfo& info : WindowKinds())
        names << QString::fromLatin1(info.commandLineName);
    return names.join(QStringLiteral(", "));
}

std::optional<XOpenRequest> ParseOpenRequest(const QString& text, QString* error)
{
    // The kind name is everything before the first colon, or the whole text when there is none.
    const QString name = text.section(QLatin1Char(':'), 0, 0);
    XOpenRequest request;
    bool known = false;
    for (const XWindowKindInfo& info : WindowKinds()) {
        if (name == QLatin1String(info.commandLineName)) {
            request.kind = info.kind;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("unknown window kind \"%1\"").arg(name);
        return std::nullopt;
    }
    if (!IsKindBuilt(request.kind)) {
        *error = QStringLiteral("the %1 window is not built yet").arg(name);
        return std::nullopt;
    }
    // Everything after the first colon must be a number from 0 to 255, so "KIND:12" gives slave
    // 12, while "KIND:", "KIND:256" and "KIND:1:2" fail. error must be non-null on every failing
    // path.
    if (text.contains(QLatin1Char(':'))) {
        bool ok = false;
        const uint slave = text.section(QLatin1Char(':'), 1).toUInt(&ok);
        if (!ok || slave > 255) {
            *error = QStringLiteral("bad slave number in \"%1\"").arg(text);
            return std::nullopt;
        }
        request.slave = static_cast<std::uint8_t>(slave);
    }
    return request;
}

int RunOpenWindow(CMainFrame& frame, int comNumber, const XOpenRequest& request, const QString& path, QSize screen)
{
    frame.StopStartupTimer();
    if (screen.isValid()) {
        frame.resize(screen);
        frame.OnCommandBar();
    }
    CCommMaster& master = CCommMaster::GetInstance();
    const auto com = static_cast<std::uint8_t>(comNumber);
    // A comNumber of 0 or less never tries to connect; both that case and a failed connection
    // print to stderr and return 2 without running the event loop.
    if (comNumber <= 0 || master.Connect(com, 115200) != CCommMaster::ConnectOk) {
        std::fprintf(stderr, "TavoMOTION: cannot connect to %s\n",
                     comNumber > 0 ? LineNameOf(static_cast<unsigned>(comNumber)).c_str() : "the line");
        return 2;
    }
    frame.LineOpened();
    CCommPort* port = master.FindPort(com);
    // An explicit slave wins; otherwise the port's first slave is used, or 0 when the port is not
    // found.
    const std::uint8_t slave = request.slave.value_or(port ? port->FirstSlave() : 0);
    // Whole-line kinds get 0 instead of a port/slave pair, but only when no slave was asked for.
    const bool wholeLine = !request.slave && KindInfo(request.kind).wholeLine;
    frame.OnNotification(KindInfo(request.kind).notification, 1, wholeLine ? 0 : MakePortSlave(com, slave));
    if (path.isEmpty())
        return QApplication::exec();

    // Pictured once the window shows what it loaded.
    auto* poll = new QTimer(&frame);
    // A missing window or view also ends the wait, so the picture is then taken without waiting
    // for anything to load.
    QObject::connect(poll, &QTimer::timeout, [poll, &frame, request, path, whole = screen.isValid()] {
        CChildFrame* window = OpenedWindow(frame, request.kind);
        CChildView* view = window ? window->View() : nullptr;
        if (view && view->IsLoading())
            return;
        poll->stop();
        // The window itself: the main window may be too small to show it whole.
        QTimer::singleShot(300, &frame, [&frame, kind = request.kind, path, whole] {
            CChildFrame* shown = whole ? nullptr : OpenedWindow(frame, kind);
            const QPixmap picture = shown ? shown->grab() : frame.grab();
            QApplication::exit(picture.save(path, "PNG") ? 0 : 1);
        });
    });
    poll->start(50);
    return QApplication::exec();
}

} // namespace tavo
