#pragma once
// Reading a running main frame the way a user sees it: its drive windows and
// its message bar.
#include "app/kit/DriveView.h"
#include "app/kit/WindowKind.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"

#include <QPointer>
#include <QStringList>
#include <QTest>

#include <cstdint>

namespace tavo::test {

inline CDriveView* DriveViewOf(const QPointer<CChildFrame>& window)
{
    return window ? dynamic_cast<CDriveView*>(window->View()) : nullptr;
}

// Opens the kind's window for the slave as its command does and returns it
// once it shows the drive with nothing left to load; nullptr if it does not
// within waitMs.
inline QPointer<CChildFrame> OpenShown(CMainFrame& frame, WindowKind kind, unsigned portNo, std::uint8_t slave,
                                       int waitMs)
{
    frame.OnNotification(KindInfo(kind).notification, 1, MakePortSlave(static_cast<std::uint8_t>(portNo), slave));
    const auto& frames = frame.Windows(kind);
    if (frames.empty())
        return nullptr;
    QPointer<CChildFrame> window = frames.back();
    const bool shown = QTest::qWaitFor(
        [&] {
            CDriveView* view = DriveViewOf(window);
            return view && view->Drive() && !view->IsLoading();
        },
        waitMs);
    return shown ? window : nullptr;
}

// Every line of the message bar, joined for a failure message or a search.
inline QString MessageBarText(const CMainFrame& frame)
{
    QStringList lines;
    const CMessageBar* bar = frame.MessageBar();
    for (int i = 0; i < bar->LineCount(); ++i)
        lines << bar->Line(i);
    return lines.join(QStringLiteral(" | "));
}

} // namespace tavo::test
