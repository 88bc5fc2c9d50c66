#pragma once
#include "models/BoardInterface.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

namespace tavo {

class CProgressDlg;

// Watches the background loads that a window asked the status worker for: every
// 100 ms it looks whether the request is still set, shows a progress window
// with the read counter meanwhile, and reports when the worker is done
// (whether the load succeeded or not). A wait may cover several caches the
// worker loads one after the other; the window then shows the one in hand.
// Cancel ends it at once, and so does a drive or line that is gone: no wait
// outlives the worker that would end it.
class CParamLoadWait : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 100;

    struct XStage {
        DriveCache cache = DriveCache::Parameters;
        QString text; // shown beside the counter
    };

    // `drive` gives the owner's drive (null once it is let go): the wait keeps
    // no pointer of its own.
    CParamLoadWait(QWidget* owner, std::function<CBoardInterface*()> drive);
    ~CParamLoadWait() override;

    // Watches the loads of the caches, in the order the worker runs them.
    void Start(QList<XStage> stages);
    // Stops watching without reporting; the progress window goes.
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    CProgressDlg* Progress() const;

signals:
    void Loaded();
    // Cancel pressed, or the drive or its line gone: nothing was loaded.
    void Abandoned();

private:
    void OnTimer();
    static int StageTotal(const CBoardInterface& drive, DriveCache cache);

    QWidget* m_owner;
    std::function<CBoardInterface*()> m_drive;
    QTimer m_timer;
    QList<XStage> m_stages;
    int m_shownStage = -1;
    std::unique_ptr<CProgressDlg> m_progress;
};

} // namespace tavo
