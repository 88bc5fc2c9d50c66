#pragma once
#include "models/BoardInterface.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavo {

class CDriveView;
class CJogLinks;

// The form (its class named so, not Ui::CDlgTeaching: a tavo::Ui would hide the
// other forms' ::Ui).
class Ui_CDlgTeaching;

// Teaching: the user moves the motor (absolute, relative and jog moves),
// chooses one of the table's absolute-position items and stores the drive's
// command position in it. One class serves every model; the model code
// chooses servo or stepper on/off and alarm reset. It attaches only to a
// drive of the model it was made for, and acts on its view's drive: it keeps
// no pointer of its own to it.
class CDlgTeaching : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStatusPeriodMs = 120;
    using Navigator = std::function<void(std::uint32_t portSlave, std::uint32_t item)>;

    CDlgTeaching(std::uint8_t modelCode, CDriveView* view);
    ~CDlgTeaching() override;

    // The class name of the model's variant ("CDlgTeaching2").
    static QString VariantClass(std::uint8_t modelCode);

    void SetNavigator(Navigator navigator) { m_navigator = std::move(navigator); }
    // Told after every item the dialog wrote.
    void SetWritten(std::function<void(std::uint32_t item)> written) { m_written = std::move(written); }
    // Before the dialog is shown: the drive (the view's) and the item to teach.
    void SetTarget(std::uint8_t portNo, std::uint8_t slave, std::uint32_t item);
    // The drive is going: running jogs stop, nothing is sent from here on.
    void Detach();
    void Refresh();

    // The view's drive while the dialog is attached to it, else null.
    CBoardInterface* Drive() const;
    std::uint32_t ItemNumber() const { return m_item; }
    std::int32_t TargetPosition() const { return m_target; }
    std::int32_t MoveSpeed() const { return m_speed; }
    bool IsStepper() const { return m_stepper; }
    bool ShownOn() const { return m_shownOn; }

    void OnAbsMove();
    void OnIncMove(bool minus);
    void OnStop();
    void OnOnOff();
    void OnAlarmReset();
    void OnPositionSave();
    void OnBegin();
    void OnEnd();
    void OnStep(bool forward);

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void OnStatusTick();
    void ApplyControlState(bool force);
    void UpdateOnOff(bool force);
    void OnPositionText();
    void OnSpeedText();
    void OnItemText();
    void SetItem(std::uint32_t item);
    bool IsTeachableItem(std::uint32_t item) const;
    void Follow(std::uint32_t item);

    std::uint8_t m_modelCode;
    bool m_stepper;
    QPointer<CDriveView> m_view;
    std::unique_ptr<Ui_CDlgTeaching> ui;
    bool m_attached = false;
    std::uint32_t m_item = 0;
    std::int32_t m_target = 10000;
    std::int32_t m_speed = 100000;
    bool m_positionInvalid = false;
    bool m_speedInvalid = false;
    bool m_shownOn = false;
    std::uint32_t m_shownAxis = 0;
    bool m_axisShownOnce = false;
    std::optional<MotionState> m_motionState;
    bool m_settingItem = false;
    Navigator m_navigator;
    std::function<void(std::uint32_t)> m_written;
    QTimer m_statusTimer;
    CJogLinks* m_jogs = nullptr;
};

} // namespace tavo
