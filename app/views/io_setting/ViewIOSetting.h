#pragma once
#include "app/kit/DriveView.h"

#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace Ui {
class CViewIOSetting;
}

namespace tavo {

struct IOLogicEntry;

// The drive's I/O assignment map for editing: per pin the logic wired to it
// and the level of that logic, each change written to the drive at once. The
// first pins carry fixed logics; only their level is edited. Also resets the
// map, reloads it from ROM, stores it to ROM and loads or saves a map file.
class CViewIOSetting : public CDriveView {
    Q_OBJECT
public:
    static constexpr int kMaxInputPins = 12;
    static constexpr int kMaxOutputPins = 10;

    explicit CViewIOSetting(QWidget* parent = nullptr);
    ~CViewIOSetting() override;

    QString ViewClass() const override { return QStringLiteral("CViewIOSetting"); }

    QLabel* PinName(bool output, int pin) const;
    QComboBox* LogicList(bool output, int pin) const;
    QPushButton* LevelButton(bool output, int pin) const;

    void OnIOMapChanged(std::uint8_t slave, std::uint32_t pin) override;
    void OnIOLogicChanged(std::uint8_t slave, std::uint32_t pin) override;

    // The buttons.
    void OnSetDefault();
    void OnLoadRom();
    void OnSaveRom();
    void OnLoadFile();
    void OnSaveFile();

protected:
    void ShowDrive() override;
    QList<DriveCache> NeededCaches() const override { return {DriveCache::Parameters, DriveCache::IOMap}; }
    QString LoadProgressText() const override;
    void LoadEnded() override;
    void ControlsEnabled(bool enable) override;

private:
    struct XPinRow {
        QLabel* name = nullptr;
        QComboBox* list = nullptr;
        QPushButton* level = nullptr;
    };

    void BuildRows(bool output, QGridLayout* grid);
    XPinRow& Row(bool output, int pin);
    const XPinRow* FindRow(bool output, int pin) const;
    void FillLists();
    void ShowPin(bool output, int pin);
    void ShowLevel(bool output, int pin, bool enabled, std::uint32_t level);
    int PinCount(bool output) const;
    int LogicCount(bool output) const;
    int FixedCount(bool output) const;
    const IOLogicEntry* RecordOfPin(bool output, int pin) const;
    const IOLogicEntry* LogicRecord(bool output, unsigned logic) const;
    unsigned LogicOfIndex(bool output, int pin, int index) const;
    bool Assign(bool output, int pin, unsigned logic);
    // The user chose the list entry; false when the pin was not changed.
    bool ChooseLogic(bool output, int pin, int index);
    void OnLevelClicked(bool output, int pin);
    bool IsMapBusy() const;
    XFileFlow FileFlow() const;

    std::unique_ptr<Ui::CViewIOSetting> ui;
    std::array<XPinRow, kMaxInputPins> m_inRows;
    std::array<XPinRow, kMaxOutputPins> m_outRows;
    std::uint8_t m_listedModel = 0;
};

} // namespace tavo
