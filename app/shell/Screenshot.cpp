#include "app/shell/Screenshot.h"

#include "app/shell/DlgConnect.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"

#include <QApplication>
#include <QTimer>

namespace tavo {

int RunScreenshot(CMainFrame& frame, const QString& path, bool connectDialog, int comNumber)
{
    if (connectDialog) {
        // The start-up timer opens the dialog; picture it once it is up.
        auto* poll = new QTimer(&frame);
        QObject::connect(poll, &QTimer::timeout, [poll, path] {
            auto* dlg = qobject_cast<CDlgConnect*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            poll->stop();
            QTimer::singleShot(200, dlg, [dlg, path] {
                const bool saved = dlg->grab().save(path, "PNG");
                dlg->reject();
                QApplication::exit(saved ? 0 : 1);
            });
        });
        poll->start(20);
        return QApplication::exec();
    }

    frame.StopStartupTimer();
    if (comNumber > 0) {
        CCommMaster& master = CCommMaster::GetInstance();
        if (master.Connect(static_cast<std::uint8_t>(comNumber), 115200) != CCommMaster::ConnectOk)
            return 2;
        frame.UpdateCommandStates();
        frame.OnNotification(kNotifyWindowBoardList, 1, 0);
        frame.OnCommandBar();
        // A few real commands, so that the command bar shows their lines.
        if (CCommPort* port = master.GetPortAt(0)) {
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

} // namespace tavo
