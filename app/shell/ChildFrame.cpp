/*
 * Hosts one drive window as an MDI subwindow. The kind's view sits in a scroll area, and the frame
 * sizes itself to that view, keeps itself inside the area and stores its place per kind in
 * Windows.ini. Variant kinds swap their view by model code, detaching the old drive before the new
 * view attaches it on a queued call. Closing runs through closeEvent or CloseWhenIdle, and each
 * sends the kind's closed notification through SendClosed, which the destructor also calls.
 * Fitting waits for the first showEvent, which measures the title-bar chrome that FitToView adds.
 */
#include "app/shell/ChildFrame.h"

#include "app/kit/ChildView.h"
#include "app/kit/ViewRegistry.h"
#include "app/kit/ViewVariants.h"
#include "app/shell/ConfigFolder.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/ModalRuns.h"
#include "platform/Profile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace tavo {

CChildFrame* CChildFrame::Create(WindowKind kind, Notify notify)
{
    // Starts with the view class for model code 0; SelectView swaps it later once the drive's code
    // is known. No frame is made when the registry cannot create that view.
    CChildView* view = CreateView(ViewClassFor(kind, 0));
    if (!view)
        return nullptr;
    return new CChildFrame(kind, view, std::move(notify));
}

CChildFrame::CChildFrame(WindowKind kind, CChildView* view, Notify notify)
    : m_kind(kind), m_notify(std::move(notify))
{
    const XWindowKindInfo& info = KindInfo(kind);
    setObjectName(QString::fromLatin1(info.frameClass));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(WindowKindIcon(info.icon));
    // Fixed-size kinds get a flag set without a maximize button.
    if (!info.sizable)
        setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    SetView(view);
}

CChildFrame::~CChildFrame()
{
    SendClosed();
}

void CChildFrame::SetView(CChildView* view)
{
    // The scroll area is made once, on the first SetView; later calls only exchange its widget.
    if (!m_scroll) {
        // A form taller or wider than the area scrolls instead of leaving it.
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("viewScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        setWidget(m_scroll);
    }
    // takeWidget hands the previous view back to the frame, which deletes it unless the same view
    // is being set again.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(view);
    m_view = view;
    if (old && old != view)
        delete old;
    FitToView();
}

void CChildFrame::FitToView()
{
    // The frame takes the size its form asks for, as far as the area allows.
    if (!m_view)
        return;
    if (m_view->layout())
        m_view->layout()->activate();
    // content is the larger of the view's preferred and minimum sizes in each direction.
    const QSize content = m_view->sizeHint().expandedTo(m_view->minimumSizeHint());
    const bool sizable = KindInfo(m_kind).sizable;
    // A fixed form cannot shrink: below its size the frame scrolls.
    m_view->setMinimumSize(sizable ? m_view->minimumSizeHint() : content);
    m_view->resize(content);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_scroll->resize(content);
    // m_chrome stays invalid until the first showEvent measures it, so before that the frame is
    // sized to the content alone.
    const QSize chrome = m_chrome.isValid() ? m_chrome : QSize(0, 0);
    QSize frame = content + chrome;
    // Sizable kinds open at least 750×300, e.g. content 400×200 gives a 750×300 frame.
    if (sizable)
        frame = frame.expandedTo(QSize(750, 300));
    if (QMdiArea* area = mdiArea()) {
        const QSize room = area->viewport()->size();
        // A scroll bar takes room of its own: across for the one up and down.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
        // Example: room 1000×700 and frame 600×800. The height overflows, so the width gains a bar
        // (say 17) to 617×800, and bounding gives 617×700.
        if (frame.height() > room.height())
            frame.rwidth() += bar;
        if (frame.width() > room.width())
            frame.rheight() += bar;
        frame = frame.boundedTo(room);
        // A fixed form may not grow past its content and chrome, plus room for both scroll bars.
        if (!sizable)
            setMaximumSize(content + chrome + QSize(bar, bar));
        // At least 200×120, or the whole area when the area is smaller.
        setMinimumSize(QSize(200, 120).boundedTo(room));
        resize(frame);
        KeepInside();
    } else {
        resize(frame);
    }
}

void CChildFrame::KeepInside()
{
    QMdiArea* area = mdiArea();
    if (!area)
        return;
    const QSize room = area->viewport()->size();
    if (width() > room.width() || height() > room.height())
        resize(size().boundedTo(room));
    // Clamps the corner so the frame stays in the area; max(0, …) keeps the clamp range valid when
    // the frame is as wide or tall as the room.
    const int x = std::clamp(pos().x(), 0, std::max(0, room.width() - width()));
    const int y = std::clamp(pos().y(), 0, std::max(0, room.height() - height()));
    if (QPoint(x, y) != pos())
        move(x, y);
}

void CChildFrame::OpenDrive(std::uint32_t portSlave)
{
    // Variant kinds go through SelectView with code 0; other kinds hand the pair to their one
    // view.
    if (KindInfo(m_kind).hasVariants)
        SelectView(portSlave, 0);
    else if (m_view)
        m_view->OpenDrive(portSlave);
}

bool CChildFrame::SelectView(std::uint32_t portSlave, std::uint8_t modelCode)
{
    const QString viewClass = ViewClassFor(m_kind, modelCode);
    // A new view is made only when the class changes. If creating it fails, the old view keeps its
    // drive and false is returned.
    if (!m_view || m_view->ViewClass() != viewClass) {
        CChildView* view = CreateView(viewClass);
        if (!view)
            return false;
        // The old view lets go of the drive before SetView deletes it.
        if (m_view)
            m_view->DetachDrive();
        SetView(view);
        view->show();
        view->setFocus();
    }
    // The attach runs later from the event loop; the QPointer turns it into nothing if the view is
    // destroyed before then.
    QPointer<CChildView> target = m_view;
    const std::uint8_t port = PortOfPair(portSlave);
    const std::uint8_t slave = SlaveOfPair(portSlave);
    QMetaObject::invokeMethod(
        this,
        [target, port, slave] {
            if (target)
                target->AttachDrive(port, slave);
        },
        Qt::QueuedConnection);
    return true;
}

void CChildFrame::PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode)
{
    // Runs SelectView from the event loop instead of inside the caller's call.
    QMetaObject::invokeMethod(
        this, [this, portSlave, modelCode] { SelectView(portSlave, modelCode); }, Qt::QueuedConnection);
}

void CChildFrame::CloseWhenIdle()
{
    // Repeated calls do nothing once closing has begun.
    if (m_closing)
        return;
    m_closing = true;
    CModalRuns::MarkClosing(*this);
    if (m_view)
        m_view->DetachDrive();
    // Modal dialogs owned by the frame are rejected and its menus closed before it reports itself
    // closed and hides.
    CModalRuns::RejectOwnedBy(this);
    for (QMenu* menu : findChildren<QMenu*>())
        menu->close();
    SendClosed();
    hide();
    // Deletion waits for CModalRuns::WhenIdle's callback instead of happening inside this call.
    CModalRuns::WhenIdle(this, [this] { delete this; });
}

namespace {

constexpr const char* kPlaceSection = "Windows";

std::string PlacePath()
{
    return ConfigFolder() + "Windows.ini";
}

} // namespace

void CChildFrame::SavePlace() const
{
    // Frames not yet fitted, maximized or minimized save nothing, so a stored place is a normal
    // geometry.
    if (!m_fitted || isMaximized() || isMinimized())
        return;
    CProfile profile;
    profile.Load(PlacePath());
    const QRect r = geometry();
    // Stored as "x,y,w,h" under the frame class, e.g. "10,20,800,600".
    profile.SetString(kPlaceSection, KindInfo(m_kind).frameClass,
                      QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString());
    profile.Save(PlacePath());
}

void CChildFrame::RestorePlace()
{
    CProfile profile;
    if (!profile.Load(PlacePath()))
        return;
    const QStringList parts = QString::fromStdString(profile.GetString(kPlaceSection, KindInfo(m_kind).frameClass, ""))
                                  .split(QLatin1Char(','));
    // An entry without four parts, or with any part that is not a number, leaves the frame where
    // FitToView put it.
    if (parts.size() != 4)
        return;
    int v[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok)
            return;
    }
    // The size is used only when positive, and is held between the limits FitToView set. The
    // position is always applied, and KeepInside then pulls the frame back into the area.
    if (v[2] > 0 && v[3] > 0)
        resize(QSize(v[2], v[3]).boundedTo(maximumSize()).expandedTo(minimumSize()));
    move(v[0], v[1]);
    KeepInside();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    // The view sits in the scroll area: it is asked itself whether it may close.
    if (m_view) {
        // A new QCloseEvent starts accepted, so only a view that ignores it cancels the frame's
        // close.
        QCloseEvent ask;
        QCoreApplication::sendEvent(m_view, &ask);
        if (!ask.isAccepted()) {
            event->ignore();
            return;
        }
    }
    QMdiSubWindow::closeEvent(event);
    // If the base class turned the close down, nothing is saved or detached.
    if (!event->isAccepted())
        return;
    SavePlace();
    // The drive may be destroyed as soon as this returns.
    if (m_view)
        m_view->DetachDrive();
    SendClosed();
}

void CChildFrame::SetLineLost(bool lost)
{
    m_lineLost = lost;
    ShowTitle();
}

void CChildFrame::SetOfflineSince(const QString& since)
{
    m_offlineSince = since;
    ShowTitle();
}

void CChildFrame::ShowTitle()
{
    QString title = QCoreApplication::translate("CChildFrame", KindInfo(m_kind).title);
    // A lost line outranks the offline time in the title.
    if (m_lineLost)
        title += QStringLiteral(" - ") + tr("Line lost — reconnecting…");
    else if (!m_offlineSince.isEmpty())
        title += QStringLiteral(" - ") + tr("Drive offline since %1").arg(m_offlineSince);
    setWindowTitle(title);
}

void CChildFrame::showEvent(QShowEvent* event)
{
    ShowTitle();
    QMdiSubWindow::showEvent(event);
    // Only once hosted by the area does the frame know its title bar's size.
    if (!m_fitted && !isMaximized()) {
        m_fitted = true;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Title bar and borders, measured once the area hosts the frame.
        resize(800, 600);
        if (layout())
            layout()->activate();
        m_chrome = size() - m_scroll->size();
        FitToView();
        // Restored after fitting, so a saved size is clamped by the limits just set.
        RestorePlace();
    }
}

void CChildFrame::SendClosed()
{
    // Sends once, whichever of closeEvent, CloseWhenIdle or the destructor comes first.
    if (m_closedSent)
        return;
    m_closedSent = true;
    // Multi-instance kinds pass the frame's address as the third argument so the receiver can tell
    // which window closed; other kinds pass 0.
    if (m_notify)
        m_notify(KindInfo(m_kind).notification, 0,
                 KindInfo(m_kind).multiInstance ? reinterpret_cast<std::uintptr_t>(this) : 0);
}

} // namespace tavo
