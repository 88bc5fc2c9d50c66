#pragma once
#include "updater/DownloadNotify.h"
#include "updater/NovaroArgs.h"
#include "updater/UpdateManager.h"

#include <QDialog>
#include <QTimer>
#include <memory>

namespace Ui {
class CNovaroDlg;
}

namespace tavo {

// The updater window: shows the update state as two lines of text, the
// download progress and the buttons that move the state.
class CNovaroDlg : public QDialog, public CDownloadNotifyTarget {
    Q_OBJECT

public:
    static constexpr int kStartPeriodMs = 200;
    static constexpr int kUpdatePeriodMs = 300;
    static constexpr int kWidth = 404;

    explicit CNovaroDlg(const CNovaroArgs& args, QWidget* parent = nullptr);
    ~CNovaroDlg() override;

    CUpdateManager& Manager() { return m_manager; }
    int ShownState() const { return m_shownState; }
    // The timer's period, or -1 while it is stopped.
    int TimerPeriod() const { return m_timer.isActive() ? m_timer.interval() : -1; }

    // Called on the worker thread; queued onto this window's thread.
    void PostDownloadStatus(int kind, std::uint64_t bytes) override;
    void PostDownloadComplete() override;

signals:
    void statusTextChanged(const QString& text);
    void detailTextChanged(const QString& text);
    void stateShown(int state);

private:
    void OnTimer();
    void OnUpdate();
    void OnCancel();
    void OnDownloadStatus(int kind, quint64 bytes);
    void OnDownloadComplete();
    void ApplyStateTexts(int state);
    void ShowVersions();
    void ShowFailureReason();
    QString DownloadErrorText(const XDownloadFailure& failure) const;
    void SetStatusLine(const QString& text);
    void SetDetailLine(const QString& text);

    std::unique_ptr<Ui::CNovaroDlg> ui;
    CUpdateManager m_manager;
    QTimer m_timer;
    int m_shownState = kStateIdle;
    quint64 m_totalBytes = 0;
};

} // namespace tavo
