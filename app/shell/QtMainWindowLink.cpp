/*
 * Carries notifications and command-error questions from worker threads to the main window's
 * handler on the UI thread. A synchronous call from another thread is queued in m_pending, a
 * queued invocation wakes the event loop, and ServePendingCalls moves the call to m_running, runs
 * it and sets done, while the caller waits on m_served under m_mutex. Close drops calls not yet
 * started, so their callers return false.
 */
#include "app/shell/QtMainWindowLink.h"

#include "app/shell/CommandErrorTexts.h"
#include "app/widgets/ModalRuns.h"

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <atomic>
#include <chrono>

namespace tavo {

CQtMainWindowLink::CQtMainWindowLink(QWidget* window, Handler handler)
    : m_window(window), m_handler(std::move(handler)), m_uiThread(std::this_thread::get_id())
{
}

CQtMainWindowLink::~CQtMainWindowLink()
{
    // Callers still blocked on calls that have not started are released here, before the mutex and
    // condition variable they wait on are destroyed.
    Close();
}

void CQtMainWindowLink::Close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_pending.clear();
    m_served.notify_all();
}

std::size_t CQtMainWindowLink::PendingCallCount()
{
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}

bool CQtMainWindowLink::WaitForPendingCallCount(std::size_t count, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // m_served is notified both when a call is queued and when one finishes, so the count is
    // checked again on each change.
    return m_served.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_pending.size() == count; });
}

void CQtMainWindowLink::Deliver(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)
{
    if (m_handler)
        m_handler(code, first, second);
}

void CQtMainWindowLink::SendText(const std::string& text)
{
    // The sender's text stays alive until the call has returned.
    const char* address = text.c_str();
    // Only the raw address is captured. From a worker thread, RunOnUiThread blocks until the call
    // has run or been dropped, so the address is not used after SendText returns.
    auto call = [this, address] { Deliver(kNotifyMessageBarText, reinterpret_cast<std::uintptr_t>(address), 0); };
    if (IsUiThread())
        call();
    else
        RunOnUiThread(call);
}

void CQtMainWindowLink::SendNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)
{
    auto call = [this, code, first, second] { Deliver(code, first, second); };
    if (IsUiThread())
        call();
    else
        RunOnUiThread(call);
}

void CQtMainWindowLink::PostNotification(std::uint32_t code, std::uintptr_t first, std::uintptr_t second)
{
    // Always queued, even on the UI thread, and nothing waits for it. Delivery happens on a later
    // turn of the event loop and is dropped if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, code, first, second] { Deliver(code, first, second); }, Qt::QueuedConnection);
}

CommandErrorAnswer CQtMainWindowLink::AskCommandError(const XCommandErrorBox& box)
{
    if (IsUiThread())
        return ShowErrorBox(box);
    // The asker gets its answer when the box closes, even when the box's
    // loop is still on the UI thread's stack then (below a wait for the asker).
    auto answer = std::make_shared<std::atomic<CommandErrorAnswer>>(CommandErrorAnswer::GiveUp);
    auto pending = std::make_shared<XPendingCall>();
    pending->asker = std::this_thread::get_id();
    pending->question = true;
    // A raw pointer is enough here, since the lambda lives inside *pending, which m_running holds
    // while it runs.
    XPendingCall* call = pending.get();
    pending->run = [this, box, answer, call] {
        const bool retryable = box.buttons == ErrorBoxButtons::RetryCancel;
        QMessageBox msg(QMessageBox::Warning, CCommandErrorTexts::Caption(box), CCommandErrorTexts::Text(box),
                        retryable ? (QMessageBox::Retry | QMessageBox::Cancel) : QMessageBox::Ok, m_window);
        msg.setObjectName(QStringLiteral("commandErrorBox"));
        {
            std::lock_guard lock(m_mutex);
            // Recorded under the lock so that GiveUpQuestionsOf can find the box and close it.
            call->box = &msg;
        }
        QObject::connect(&msg, &QMessageBox::finished, &msg, [this, &msg, answer, call, retryable] {
            const bool retry = retryable && msg.clickedButton() == msg.button(QMessageBox::Retry);
            answer->store(retry ? CommandErrorAnswer::Retry : CommandErrorAnswer::GiveUp);
            // Sets done as soon as the box finishes. ServePendingCalls sets it again when run
            // returns.
            Release(*call);
        });
        CModalRuns::Exec(msg, box.portSlave);
        std::lock_guard lock(m_mutex);
        call->box = nullptr;
    };
    RunOnUiThread(pending);
    return answer->load();
}

void CQtMainWindowLink::Release(XPendingCall& call)
{
    std::lock_guard lock(m_mutex);
    call.done = true;
    m_served.notify_all();
}

void CQtMainWindowLink::GiveUpQuestionsOf(std::thread::id asker)
{
    if (!IsUiThread())
        return;
    std::vector<QPointer<QMessageBox>> open;
    {
        std::lock_guard lock(m_mutex);
        // Not shown yet: answered without a box (the answer starts as "give up").
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if ((*it)->question && (*it)->asker == asker) {
                (*it)->done = true;
                // Marking the call done lets the asker's wait end, and the asker then reads the
                // untouched GiveUp answer.
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& call : m_running)
            if (call->question && call->asker == asker && call->box)
                open.push_back(call->box);
        m_served.notify_all();
    }
    // The boxes are closed only after unlocking. done() emits finished, whose handler calls
    // Release, which takes m_mutex again. The QPointer skips any box already destroyed.
    for (const QPointer<QMessageBox>& box : open)
        if (box)
            box->done(QMessageBox::Cancel);
}

CommandErrorAnswer CQtMainWindowLink::ShowErrorBox(const XCommandErrorBox& box)
{
    const bool retryable = box.buttons == ErrorBoxButtons::RetryCancel;
    QMessageBox msg(QMessageBox::Warning, CCommandErrorTexts::Caption(box), CCommandErrorTexts::Text(box),
                    retryable ? (QMessageBox::Retry | QMessageBox::Cancel) : QMessageBox::Ok, m_window);
    msg.setObjectName(QStringLiteral("commandErrorBox"));
    CModalRuns::Exec(msg, box.portSlave);
    // Closed from outside (its drive or line lost), no button was pressed.
    const bool retry = retryable && msg.clickedButton() == msg.button(QMessageBox::Retry);
    return retry ? CommandErrorAnswer::Retry : CommandErrorAnswer::GiveUp;
}

bool CQtMainWindowLink::RunOnUiThread(std::function<void()> call)
{
    auto pending = std::make_shared<XPendingCall>();
    pending->run = std::move(call);
    return RunOnUiThread(pending);
}

bool CQtMainWindowLink::RunOnUiThread(const std::shared_ptr<XPendingCall>& pending)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_pending.push_back(pending);
        m_served.notify_all();
    }
    // Wakes the event loop; ServePendingCalls may get there first.
    QMetaObject::invokeMethod(this, [this] { ServePendingCalls(); }, Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    // A call already running uses the caller's data: wait for it even when
    // the link is closing meanwhile.
    m_served.wait(lock, [&] { return pending->done || (m_closed && !pending->started); });
    return pending->done;
}

void CQtMainWindowLink::ServePendingCalls()
{
    // Only the UI thread runs them; anywhere else this would be the wait it
    // is meant to break.
    if (!IsUiThread())
        return;
    for (;;) {
        std::shared_ptr<XPendingCall> next;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty())
                return;
            next = m_pending.front();
            m_pending.pop_front();
            // Because started is set under the lock, a later Close cannot release this caller
            // while its call runs.
            next->started = true;
            m_running.push_back(next);
        }
        // Runs without the lock, so the call may open a modal box whose handler calls Release.
        next->run();
        std::lock_guard lock(m_mutex);
        std::erase(m_running, next);
        // Wakes the caller blocked in RunOnUiThread. The loop then serves the next queued call
        // until the queue is empty.
        next->done = true;
        m_served.notify_all();
    }
}

} // namespace tavo
