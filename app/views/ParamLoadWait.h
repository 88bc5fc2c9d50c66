#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace tavo {

class CBoardInterface;
class CProgressDlg;

// Watches a background load that a window asked the status worker for: every
// 100 ms it looks whether the request is still set, shows a progress window
// with the read counter meanwhile, and reports when the worker is done
// (whether the load succeeded or not).
class CParamLoadWait : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 100;

    explicit CParamLoadWait(QWidget* owner);
    ~CParamLoadWait() override;

    // Watches the drive's parameter load; `text` is shown in the progress
    // window beside the counter.
    void Start(CBoardInterface* drive, QString text);
    // Stops watching without reporting; the progress window goes.
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    CProgressDlg* Progress() const;

signals:
    void Loaded();

private:
    void OnTimer();

    QWidget* m_owner;
    QTimer m_timer;
    CBoardInterface* m_drive = nullptr;
    QString m_text;
    std::unique_ptr<CProgressDlg> m_progress;
};

} // namespace tavo
