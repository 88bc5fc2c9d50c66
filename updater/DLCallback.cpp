/*
 * Tracks one installer download between the worker and the window. The download reports through
 * OnBegin, OnData and OnEnd, which store counts and status in atomics and forward notifications to
 * the target. After an abort request, the next report records kAborted and returns false. Reset
 * must come before each download, because AddRef and Release count up from zero and the final
 * Release posts completion.
 */
#include "updater/DLCallback.h"

#include "platform/Tick.h"

namespace tavo {

CDLCallback::CDLCallback(std::function<std::uint32_t()> clock)
    : m_clock(clock ? std::move(clock) : std::function<std::uint32_t()>(&TickMs))
{
}

void CDLCallback::Reset(CDownloadNotifyTarget* target)
{
    m_refCount = 0;
    m_abort = false;
    m_lastTime = 0;
    m_status = kNone;
    m_received = 0;
    m_total = 0;
    {
        std::lock_guard lock(m_textMutex);
        m_statusText.clear();
    }
    m_target = target;
}

void CDLCallback::AddRef()
{
    ++m_refCount;
}

void CDLCallback::Release()
{
    if (--m_refCount == 0) {
        m_status = kReleased;
        if (auto* t = m_target.load())
            t->PostDownloadComplete();
    }
}

bool CDLCallback::CheckAbort()
{
    if (!m_abort)
        return true;
    m_status = kAborted;
    return false;
}

bool CDLCallback::OnBegin(std::uint64_t totalBytes, const std::string& statusText)
{
    if (!CheckAbort())
        return false;
    {
        std::lock_guard lock(m_textMutex);
        m_statusText = statusText;
    }
    m_total = totalBytes;
    m_lastTime = m_clock();
    m_status = kDownloading;
    if (auto* t = m_target.load())
        t->PostDownloadStatus(kDownloadBegin, totalBytes);
    return true;
}

bool CDLCallback::OnData(std::uint64_t receivedBytes)
{
    if (!CheckAbort())
        return false;
    m_received = receivedBytes;
    m_status = kDownloading;
    std::uint32_t now = m_clock();
    // Unsigned subtraction survives tick wraparound: with m_lastTime 4294967200 and now 104 the
    // difference is 200, not above the period, so nothing is posted.
    if (now - m_lastTime > kProgressPeriodMs) {
        m_lastTime = now;
        if (auto* t = m_target.load())
            t->PostDownloadStatus(kDownloadProgress, receivedBytes);
    }
    return true;
}

bool CDLCallback::OnEnd(std::uint64_t receivedBytes)
{
    if (!CheckAbort())
        return false;
    m_received = receivedBytes;
    m_status = kEnded;
    if (auto* t = m_target.load())
        t->PostDownloadStatus(kDownloadEnd, receivedBytes);
    return true;
}

std::string CDLCallback::StatusText() const
{
    std::lock_guard lock(m_textMutex);
    return m_statusText;
}

} // namespace tavo
