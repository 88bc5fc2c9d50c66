#pragma once
#include "app/kit/ChildView.h"
#include "app/kit/WindowKind.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <cstdint>
#include <functional>

class QScrollArea;

namespace tavo {

// The child window of one kind, hosting one view. It tells the main frame
// when it goes away and forwards the main frame's calls to its view.
class CChildFrame : public QMdiSubWindow, public IViewHost {
    Q_OBJECT
public:
    using Notify = std::function<void(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)>;

    // nullptr when the kind's first view cannot be created.
    static CChildFrame* Create(WindowKind kind, Notify notify);
    ~CChildFrame() override;

    WindowKind Kind() const { return m_kind; }
    CChildView* View() const { return m_view; }
    void SetNotify(Notify notify) { m_notify = std::move(notify); }

    // The open request's pair: the motion test and axis parameter frames
    // select their view for it (model code 0), the others hand it on.
    void OpenDrive(std::uint32_t portSlave);
    // View-select request: host the variant of the model code, then attach it
    // (queued) to the drive. False when the variant cannot be created.
    bool SelectView(std::uint32_t portSlave, std::uint8_t modelCode);
    void PostViewSelect(std::uint32_t portSlave, std::uint8_t modelCode) override;
    // Closing for a lost drive or line, which may arrive inside a box of this
    // very window: the view lets go of its drive, the window's boxes are
    // rejected, it leaves the main frame's lists and hides now, and is
    // destroyed once no nested loop is left on the stack.
    void CloseWhenIdle() override;
    void CloseHost() override { close(); }
    bool IsClosing() const { return m_closing; }
    // While the line is being reconnected the title says so.
    void SetLineLost(bool lost);
    bool IsLineLost() const { return m_lineLost; }
    // Its drive stopped answering at that time (empty: it answers).
    void SetOfflineSince(const QString& since);
    // Moves and shrinks the frame into its area.
    void KeepInside();
    // Each kind's last size and place, kept in Windows.ini of the
    // configuration folder.
    void SavePlace() const;
    void RestorePlace();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CChildFrame(WindowKind kind, CChildView* view, Notify notify);
    void SetView(CChildView* view);
    void FitToView();
    void SendClosed();
    void ShowTitle();

    WindowKind m_kind;
    QPointer<CChildView> m_view;
    Notify m_notify;
    bool m_closedSent = false;
    bool m_closing = false;
    bool m_lineLost = false;
    QString m_offlineSince;
    bool m_fitted = false;
    QScrollArea* m_scroll = nullptr;
    QSize m_chrome;
};

} // namespace tavo
