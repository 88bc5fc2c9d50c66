#pragma once
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QDialog;
class QWidget;

namespace tavo {

// Every box, dialog and file dialog of TavoMOTION runs modally through here,
// and so does every other nested event loop (a long operation pumping its
// progress window). Their count says whether a nested loop is on the UI
// thread's stack. The rule it enforces: a window that must go while one is
// (its drive or line lost) first has its own boxes rejected, and is
// destroyed only from `WhenIdle`, once no nested loop is left below.
class CModalRuns {
public:
    // A nested loop that is not a dialog's exec: counted while it lives.
    class CScope {
    public:
        CScope();
        ~CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;
    };

    // Runs the dialog modally; `tag` names the drive it concerns (a port/slave
    // pair) for RejectTagged, 0 for none. A rejected run returns
    // QDialog::Rejected, or the escape button of a message box.
    static int Exec(QDialog& dialog, std::uint32_t tag = 0);
    // A modeless dialog that blocks its window (a progress window) is open
    // from Register to Unregister, so that it can be rejected like the others;
    // `owner` is the window it belongs to when that is not its parent.
    static void Register(QDialog& dialog, const QWidget* owner = nullptr);
    static void Unregister(const QDialog& dialog);
    // The window goes: Exec opens nothing more in it.
    static void MarkClosing(QWidget& window);
    // Asked before a dialog opens (with its parent): true refuses it, as if it
    // had been rejected. The main window refuses the boxes of a line's
    // windows once that line is gone, whose own box then says it all.
    static void SetRefusal(std::function<bool(const QWidget* parent)> refuse);
    static bool IsClosing(const QWidget* widget);
    // Nested loops now on the stack.
    static int Depth();
    // The open dialogs of the window `owner` (and of its child widgets) give up.
    static void RejectOwnedBy(const QWidget* owner);
    static void RejectTagged(std::uint32_t tag);
    static void RejectAll();
    // Dialogs open now, innermost last.
    static QList<QDialog*> OpenDialogs();
    // Runs `call` once no nested loop is on the stack, from the event loop
    // (never at once); dropped when `context` is gone by then.
    static void WhenIdle(QObject* context, std::function<void()> call);

private:
    static constexpr const char* kClosingProperty = "tavoClosing";
    static void ScheduleIdleCalls();
    static void RunIdleCalls();
};

// The boxes of the drive windows, through CModalRuns.
// Yes/No with the warning icon; true for Yes (a rejected box is No).
bool AskYesNo(QWidget* parent, const QString& caption, const QString& text);
// A message with an OK button; `detail` says more where there is more.
void TellUser(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
              const QString& detail = QString());
// Any other box: the pressed button, or the escape button when rejected.
QMessageBox::StandardButton AskUser(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

} // namespace tavo
