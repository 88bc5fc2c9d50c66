#pragma once
#include "app/kit/DriveView.h"
#include "models/SequenceWorker.h"

#include <QTimer>

#include <array>
#include <memory>

class QAbstractButton;
class QCheckBox;

namespace Ui {
class CViewRepeat;
}

namespace tavo {

class CReadOut;
class CValueEdit;

// Moves one drive back and forth between two or three positions on a thread
// of its own, with speed, dwell and count, and shows positions, cycle time
// and cycles. The settings live in the drive object, so a window opened again
// shows the last ones. The thread never outlives the window, nor the drive:
// closing, losing the drive or disconnecting stops the test and waits for it.
class CViewRepeat : public CDriveView {
    Q_OBJECT
public:
    // The settings edits, in the order of their invalid flags.
    enum Setting { SetPosition1, SetPosition2, SetPosition3, SetSpeed, SetDelay, SetRepeat, SettingCount };
    // The last applied control rule.
    enum ControlCode { CodeNone = -1, CodeIdle = 0, CodeDriveBusy = 1, CodeRepeating = 5 };
    static constexpr int kStatusTimerMs = 120;

    explicit CViewRepeat(QWidget* parent = nullptr);
    ~CViewRepeat() override;

    QString ViewClass() const override { return QStringLiteral("CViewRepeat"); }

    void AttachDrive(std::uint8_t port, std::uint8_t slave) override;
    bool CloseForSlave(std::uint8_t slave) override;
    void DetachDrive() override;
    bool MovesDrive() const override { return true; }
    void StopDrive() override { OnStop(); }
    void StopRunningTest() override;
    bool IsTestRunning() const override { return m_worker.Exists(); }

    const CSequenceWorker& Worker() const { return m_worker; }
    int AppliedControlCode() const { return m_controlCode; }
    bool IsStatusTimerRunning() const { return m_statusTimer.isActive(); }
    CValueEdit* SettingEdit(Setting setting) const { return m_edits[setting]; }

protected:
    void ShowDrive() override;
    QList<DriveCache> NeededCaches() const override { return {}; }

private:
    class CSettingTarget;

    void OnSettingAccepted(Setting setting, std::int32_t value);
    void OnPosition3Clicked(bool ticked);
    void ApplyPosition3(bool ticked);
    void OnInpositionClicked(bool ticked);
    void OnRepeatClicked(bool pressed);
    bool RefusesStart();
    void OnMovePos(int index);
    void OnEStop();
    void OnStop();
    void OnClearStatus();
    void OnStatusTimer();
    void UpdateReadOuts(bool always);
    void ApplyControlRule(bool onlyIfChanged);
    void ShowCounters(std::uint32_t cycleTime, std::uint32_t cycles);

    std::unique_ptr<Ui::CViewRepeat> ui;
    std::unique_ptr<CSettingTarget> m_target;
    std::array<CValueEdit*, SettingCount> m_edits{};
    std::array<QAbstractButton*, 3> m_moveButtons{};
    std::array<CReadOut*, 4> m_readOuts{};
    std::array<std::int32_t, 4> m_lastShown{};
    std::uint32_t m_shownCycles = 0;
    int m_controlCode = CodeNone;
    // The drive is gone from the line: stopping it by command would only time out.
    bool m_driveLost = false;
    QTimer m_statusTimer;
    // Last member: destroyed (and its thread waited for) before everything the thread may use.
    CSequenceWorker m_worker;
};

} // namespace tavo
