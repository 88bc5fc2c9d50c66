/*
 * Keeps a UI-thread registry of open dialogs and a count of the nested event loops now running.
 * Exec registers a dialog, counts its exec as one loop through a CScope, then forgets it; Register
 * and Unregister do the same for modeless windows that have no exec. The Reject functions walk the
 * registry innermost first and reject the dialogs that match. WhenIdle queues calls that
 * RunIdleCalls runs from a zero-delay timer, and only at depth zero; the outermost CScope to end
 * reschedules whatever is still waiting.
 */
#include "app/widgets/ModalRuns.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace tavo {

namespace {

struct XOpenDialog {
    QPointer<QDialog> dialog;
    std::uint32_t tag = 0;
    // Set only by Register; Exec always stores nullptr here.
    QPointer<const QWidget> owner; // when not the dialog's parent
};

struct XIdleCall {
    QPointer<QObject> context;
    std::function<void()> call;
};

// UI thread only, like the dialogs themselves.
int g_depth = 0;
// Kept in opening order, so the innermost dialog is last.
std::vector<XOpenDialog> g_open;
std::vector<XIdleCall> g_idleCalls;
// Keeps more than one timer from being queued at a time.
bool g_idleScheduled = false;
std::function<bool(const QWidget*)> g_refusal;

bool IsWithin(const QWidget* widget, const QWidget* owner)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == owner)
            return true;
    return false;
}

void Forget(const QDialog* dialog)
{
    // Also drops entries whose dialog has been deleted, since a QPointer turns null then, so stale
    // entries go with any Forget.
    std::erase_if(g_open, [dialog](const XOpenDialog& open) { return !open.dialog || open.dialog == dialog; });
}

template <class Pick>
void RejectWhere(Pick&& pick)
{
    // Innermost first; a rejected dialog's exec returns only once its loop unwinds.
    std::vector<QPointer<QDialog>> chosen;
    // Picks are copied first so that g_open is not being iterated while the rejects run; the
    // second null check skips a dialog deleted by an earlier reject.
    for (auto it = g_open.rbegin(); it != g_open.rend(); ++it)
        if (it->dialog && pick(*it))
            chosen.push_back(it->dialog);
    for (const QPointer<QDialog>& dialog : chosen)
        if (dialog)
            dialog->reject();
}

} // namespace

CModalRuns::CScope::CScope()
{
    ++g_depth;
}

CModalRuns::CScope::~CScope()
{
    // Only the outermost scope schedules, because RunIdleCalls does nothing while any loop is
    // still counted.
    if (--g_depth == 0 && !g_idleCalls.empty())
        ScheduleIdleCalls();
}

int CModalRuns::Exec(QDialog& dialog, std::uint32_t tag)
{
    // A window on its way out opens nothing more.
    if (IsClosing(dialog.parentWidget()) || (g_refusal && g_refusal(dialog.parentWidget())))
        return QDialog::Rejected;
    g_open.push_back({&dialog, tag, nullptr});
    int result = QDialog::Rejected;
    {
        CScope scope;
        result = dialog.exec();
    }
    Forget(&dialog);
    return result;
}

void CModalRuns::Register(QDialog& dialog, const QWidget* owner)
{
    // Forgetting first means registering the same dialog twice leaves a single entry.
    Forget(&dialog);
    g_open.push_back({&dialog, 0, owner});
}

void CModalRuns::Unregister(const QDialog& dialog)
{
    Forget(&dialog);
}

void CModalRuns::SetRefusal(std::function<bool(const QWidget* parent)> refuse)
{
    g_refusal = std::move(refuse);
}

void CModalRuns::MarkClosing(QWidget& window)
{
    window.setProperty(kClosingProperty, true);
}

bool CModalRuns::IsClosing(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kClosingProperty).toBool())
            return true;
    return false;
}

int CModalRuns::Depth()
{
    return g_depth;
}

void CModalRuns::RejectOwnedBy(const QWidget* owner)
{
    RejectWhere([owner](const XOpenDialog& open) {
        // Matches a dialog whose parent chain reaches owner, or one registered with an owner whose
        // chain does.
        return IsWithin(open.dialog, owner) || (open.owner && IsWithin(open.owner, owner));
    });
}

void CModalRuns::RejectTagged(std::uint32_t tag)
{
    RejectWhere([tag](const XOpenDialog& open) { return open.tag == tag; });
}

void CModalRuns::RejectAll()
{
    RejectWhere([](const XOpenDialog&) { return true; });
}

QList<QDialog*> CModalRuns::OpenDialogs()
{
    QList<QDialog*> dialogs;
    for (const XOpenDialog& open : g_open)
        if (open.dialog)
            dialogs.append(open.dialog);
    return dialogs;
}

void CModalRuns::WhenIdle(QObject* context, std::function<void()> call)
{
    g_idleCalls.push_back({context, std::move(call)});
    if (g_depth == 0)
        ScheduleIdleCalls();
}

void CModalRuns::ScheduleIdleCalls()
{
    if (g_idleScheduled)
        return;
    g_idleScheduled = true;
    // The timer is tied to the application object, so it outlives any single window.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { RunIdleCalls(); });
}

void CModalRuns::RunIdleCalls()
{
    g_idleScheduled = false;
    // A timer may fire inside a nested loop: wait for its end, which schedules again.
    if (g_depth > 0)
        return;
    std::vector<XIdleCall> calls;
    // After the swap, calls that WhenIdle queues while these run go into the empty list and get
    // their own timer, because g_idleScheduled is already cleared.
    calls.swap(g_idleCalls);
    for (XIdleCall& idle : calls)
        if (idle.context)
            idle.call();
}

bool AskYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    return AskUser(parent, QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TellUser(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
              const QString& detail)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    CModalRuns::Exec(box);
}

QMessageBox::StandardButton AskUser(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    CModalRuns::Exec(box);
    // Rejected from outside, no button was pressed.
    if (QAbstractButton* pressed = box.clickedButton())
        return box.standardButton(pressed);
    return QMessageBox::NoButton;
}

} // namespace tavo
