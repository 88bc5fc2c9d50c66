#include "app/shell/ChildFrame.h"

#include "app/shell/ChildView.h"
#include "app/shell/ViewRegistry.h"
#include "app/shell/ViewVariants.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/ModalRuns.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMenu>

namespace tavo {

CChildFrame* CChildFrame::Create(WindowKind kind, Notify notify)
{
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
    QWidget* old = widget();
    setWidget(view);
    m_view = view;
    if (old && old != view)
        delete old;
    FitToView();
}

void CChildFrame::FitToView()
{
    // The frame takes the size its form asks for.
    if (!m_view)
        return;
    if (m_view->layout())
        m_view->layout()->activate();
    m_view->resize(m_view->sizeHint().expandedTo(m_view->minimumSizeHint()));
    if (!KindInfo(m_kind).sizable) {
        // The view of another model may need more room than the last one.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    adjustSize();
    if (KindInfo(m_kind).sizable)
        setMinimumSize(750, 300);
    else
        setFixedSize(size().expandedTo(minimumSizeHint()));
}

void CChildFrame::OpenDrive(std::uint32_t portSlave)
{
    if (KindInfo(m_kind).hasVariants)
        SelectView(portSlave, 0);
    else if (m_view)
        m_view->OpenDrive(portSlave);
}

bool CChildFrame::SelectView(std::uint32_t portSlave, std::uint8_t modelCode)
{
    const QString viewClass = ViewClassFor(m_kind, modelCode);
    if (!m_view || m_view->ViewClass() != viewClass) {
        CChildView* view = CreateView(viewClass);
        if (!view)
            return false;
        if (m_view)
            m_view->DetachDrive();
        SetView(view);
        view->show();
        view->setFocus();
    }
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
    QMetaObject::invokeMethod(
        this, [this, portSlave, modelCode] { SelectView(portSlave, modelCode); }, Qt::QueuedConnection);
}

void CChildFrame::CloseWhenIdle()
{
    if (m_closing)
        return;
    m_closing = true;
    CModalRuns::MarkClosing(*this);
    if (m_view)
        m_view->DetachDrive();
    CModalRuns::RejectOwnedBy(this);
    for (QMenu* menu : findChildren<QMenu*>())
        menu->close();
    SendClosed();
    hide();
    CModalRuns::WhenIdle(this, [this] { delete this; });
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The drive may be destroyed as soon as this returns.
    if (m_view)
        m_view->DetachDrive();
    SendClosed();
}

void CChildFrame::showEvent(QShowEvent* event)
{
    setWindowTitle(QCoreApplication::translate("CChildFrame", KindInfo(m_kind).title));
    QMdiSubWindow::showEvent(event);
    // Only once hosted by the area does the frame know its title bar's size.
    if (!m_fitted && !isMaximized()) {
        m_fitted = true;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        FitToView();
    }
}

void CChildFrame::SendClosed()
{
    if (m_closedSent)
        return;
    m_closedSent = true;
    if (m_notify)
        m_notify(KindInfo(m_kind).notification, 0,
                 KindInfo(m_kind).multiInstance ? reinterpret_cast<std::uintptr_t>(this) : 0);
}

} // namespace tavo
