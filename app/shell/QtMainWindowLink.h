#pragma once
#include "protocol/MainWindowLink.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QWidget;

namespace tavo {

// The main window's side of the link. Posts become queued calls onto the
// thread that created the link (the UI thread); synchronous calls from that
// thread run at once, from any other thread they wait until the UI thread has
// run them, either from its event loop or from ServePendingCalls while it
// itself waits for that thread.
class CQtMainWindowLink : public QObject, public CMainWindowLink {
    Q_OBJECT
public:
    using Handler = std::function<void(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)>;

    // `window` owns the error boxes; `handler` receives every notification on
    // the UI thread (the message-bar text as kNotifyMessageBarText with the
    // address of a zero-terminated text).
    CQtMainWindowLink(QWidget* window, Handler handler);
    // Threads still waiting are released; their calls are not run.
    ~CQtMainWindowLink() override;

    void SendText(const std::string& text) override;
    void SendNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second) override;
    void PostNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second) override;
    CommandErrorAnswer AskCommandError(const XCommandErrorBox& box) override;
    void ServePendingCalls() override;
    void GiveUpQuestionsOf(std::thread::id asker) override;

    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    // Calls of other threads waiting to be run.
    std::size_t PendingCallCount();
    // Waits, at most timeoutMs and without running the event loop (which
    // would serve the calls itself), until `count` calls wait to be run.
    bool WaitForPendingCallCount(std::size_t count, int timeoutMs);
    // Stops accepting calls from other threads and releases those waiting.
    void Close();

private:
    struct XPendingCall {
        std::function<void()> run;
        bool started = false;
        bool done = false;
        // A command error box asked by another thread: who asked, and the box while it is open.
        std::thread::id asker;
        bool question = false;
        QPointer<QMessageBox> box;
    };
    // True when the call ran.
    bool RunOnUiThread(std::function<void()> call);
    bool RunOnUiThread(const std::shared_ptr<XPendingCall>& pending);
    // Hands the caller its result now, although the call may still be on the stack.
    void Release(XPendingCall& call);
    void Deliver(std::uint32_t code, std::uintptr_t first, std::uintptr_t second);
    CommandErrorAnswer ShowErrorBox(const XCommandErrorBox& box);

    QPointer<QWidget> m_window;
    Handler m_handler;
    std::thread::id m_uiThread;
    std::mutex m_mutex;
    std::condition_variable m_served; // also said when a call comes in
    std::deque<std::shared_ptr<XPendingCall>> m_pending;
    std::vector<std::shared_ptr<XPendingCall>> m_running; // started, not yet returned
    bool m_closed = false;
};

} // namespace tavo
