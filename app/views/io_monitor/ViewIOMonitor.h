#pragma once
#include "app/kit/DriveView.h"

#include <QColor>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>

class QGridLayout;
class QLabel;

namespace Ui {
class CViewIOMonitor;
}

namespace tavo {

class CClickLabel;
class CLampButton;

// Every input and output signal of one drive, by logic: a logic that is not
// wired to a pin is a lamp the user may press to switch the signal; a wired
// logic shows the pin's label in the lamp's place, green while the signal is
// active. A 120 ms timer redraws only what changed since the last tick.
class CViewIOMonitor : public CDriveView {
    Q_OBJECT
public:
    static constexpr int kStatusPeriodMs = 120;
    static constexpr int kMaxInputPins = 12;
    static constexpr int kMaxOutputPins = 10;
    static constexpr QRgb kActivePinColour = 0xFF50FF50;   // RGB(80, 255, 80)
    static constexpr QRgb kInactivePinColour = 0xFFFEFEFE; // RGB(254, 254, 254)

    explicit CViewIOMonitor(QWidget* parent = nullptr);
    ~CViewIOMonitor() override;

    QString ViewClass() const override { return QStringLiteral("CViewIOMonitor"); }

    // The controls, for logic index i (logic i + 1) and pin k of each side.
    CLampButton* Lamp(bool output, int logicIndex) const;
    QLabel* LogicName(bool output, int logicIndex) const;
    CClickLabel* PinLabel(bool output, int pin) const;
    // The lamp cell a pin's label stands on, or nullptr while it is hidden.
    int PinLogicShown(bool output, int pin) const;
    bool IsStatusTimerRunning() const { return m_statusTimer.isActive(); }

    void OnIOMapChanged(std::uint8_t slave, std::uint32_t pin) override;
    void OnIOLogicChanged(std::uint8_t slave, std::uint32_t pin) override;

protected:
    void ShowDrive() override;
    QList<DriveCache> NeededCaches() const override { return {DriveCache::IOMap}; }
    void ControlsEnabled(bool enable) override;
    void LoadEnded() override;

private:
    // One side of the connector: inputs or outputs.
    struct XSide {
        bool output = false;
        int maxLogics = 0;
        int maxPins = 0;
        std::array<QWidget*, 32> cells{};
        std::array<CLampButton*, 32> lamps{};
        std::array<QLabel*, 32> names{};
        std::array<CClickLabel*, 12> pins{};
        std::uint32_t pinStates = 0;       // bit = pin: active as last drawn
        std::array<std::uint8_t, 12> pinLogic{}; // logic each pin's label stands on
        std::uint32_t lampStates = 0;      // bit = logic index: pressed as last shown
        std::uint32_t visibleLamps = ~0u;
        std::uint32_t enabledNames = ~0u;  // "Reserved" names are shown disabled
    };

    void BuildSide(XSide& side, QGridLayout* grid, int rows);
    void ShowNames();
    void LayOut(XSide& side);
    void ShowStates(XSide& side, std::uint32_t word);
    void ShowAllStates();
    void RestartStatusTimer();
    bool CanShow() const;
    void PaintPin(QLabel* label, bool active);
    void OnLampClicked(XSide& side, int logicIndex, bool pressed);
    void OnOutputPinClicked(int pin);
    void OnLogicSetting();

    std::unique_ptr<Ui::CViewIOMonitor> ui;
    XSide m_in;
    XSide m_out;
    std::uint8_t m_labelledModel = 0;
    QTimer m_statusTimer;
};

} // namespace tavo
