#pragma once
#include "app/kit/DriveView.h"
#include "app/kit/ViewVariants.h"
#include "app/views/motion/MotionVariants.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;

namespace tavo {

class CJogButton;
class CLamp;
class CReadOut;
class CValueEdit;

// The motion test window of one model: CViewMotion and its variants
// CViewMotion2 .. CViewMotion10 are this class on their variant row. The
// user moves the drive by hand and watches its status lamps, status word and
// positions, which a 120 ms timer draws from the drive's cache as they
// change.
class CViewMotion : public CDriveView {
    Q_OBJECT
public:
    static constexpr int kStatusPeriodMs = 120;

    explicit CViewMotion(const XViewVariant& variant, QWidget* parent = nullptr);
    ~CViewMotion() override;

    QString ViewClass() const override;
    const XViewVariant& Variant() const { return m_variant; }
    void DetachDrive() override;
    bool MovesDrive() const override { return true; }

    CLamp* Lamp(unsigned bit) const { return m_lamps[bit]; }
    QLabel* LampLabel(unsigned bit) const { return m_lampLabels[bit]; }
    // What the buttons were last set for.
    MotionState ShownMotionState() const { return m_motionState.value_or(MotionState::Idle); }
    bool EnableState() const { return m_enableState; }

protected:
    void ShowDrive() override;
    void ShowParameter(std::uint32_t parameter) override;
    QString LoadProgressText() const override;
    void ControlsEnabled(bool enable) override;

private:
    // Edits that follow the number rule but write no parameter: "Cmd Pos"
    // (no range either) and "Move Speed" (the range of parameter 1).
    class CKeptValue;
    // The generated form, kept out of this header.
    struct XForm;

    bool IsServoKind() const { return m_variant.kind != DriveKind::Step; }
    void SetUpLamps();
    void SetUpEdits();
    void SetUpButtons();
    void ShowMethod();
    void Recheck(CValueEdit* edit);
    void ShowStatus(std::uint32_t status);
    void ShowEnable(bool energised);
    void ShowPositions();
    void ApplyMotionState(bool onlyIfChanged);
    void OnStatusTimer();
    void OnMethodChosen(int index);
    void OnMove(bool relative, bool negative);
    void OnEnable();
    void OnAlarmReset();
    // Runs `command` on the drive when one is shown.
    template <class Fn> void WithDrive(Fn&& command);

    const XViewVariant& m_variant;
    const XMotionVariant& m_motion;
    std::unique_ptr<XForm> ui;
    std::unique_ptr<CKeptValue> m_cmdPosTarget;
    std::unique_ptr<CKeptValue> m_moveSpeedTarget;
    std::array<CLamp*, kStatusLampCount> m_lamps{};
    std::array<QLabel*, kStatusLampCount> m_lampLabels{};
    std::array<CReadOut*, 4> m_positionReadOuts{};
    QTimer m_statusTimer;

    std::int32_t m_targetPosition = 0;
    std::uint32_t m_moveSpeed = 0;
    std::uint32_t m_jogSpeed = 0;
    std::uint32_t m_lastStatus = 0;
    std::array<std::int32_t, 4> m_lastPositions{};
    // False once the lamps and read-outs were blanked: the next values are shown whole.
    bool m_statusShown = false;
    bool m_positionsShown = false;
    std::optional<MotionState> m_motionState;
    bool m_enableState = false;
};

} // namespace tavo
