#pragma once
#include "app/kit/DriveView.h"

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class QTableView;

namespace tavo {

class CDlgPosTableItem;
class CDlgTeaching;
class CPosTableModel;
class CProgressDlg;

// The form (its class named so, not Ui::CViewPosTable: a tavo::Ui would hide the
// other forms' ::Ui).
class Ui_CViewPosTable;

// Every item of a drive's position table in a 24-column list: the user edits
// items in the item editor, clears, copies, cuts and pastes them, runs the
// table normally or step by step while the list follows the running item,
// moves the table between RAM, ROM and text files, and teaches positions.
class CViewPosTable : public CDriveView {
    Q_OBJECT
public:
    static constexpr std::uint32_t kNoItem = 0xFFFF;
    static constexpr int kFollowPeriodMs = 120;
    enum class ClipMode { None, Copy, Cut };

    explicit CViewPosTable(QWidget* parent = nullptr);
    ~CViewPosTable() override;

    QSize sizeHint() const override { return {1000, 760}; }

    QString ViewClass() const override { return QStringLiteral("CViewPosTable"); }

    void AttachDrive(std::uint8_t port, std::uint8_t slave) override;
    void DetachDrive() override;
    bool IsTestRunning() const override;
    bool MovesDrive() const override { return true; }
    void OnItemWritten(std::uint8_t slave, std::uint32_t item) override;
    void OnFollowItem(std::uint32_t portSlave, std::uint32_t item) override;

    QTableView* List() const;
    CPosTableModel* Model() const { return m_model; }
    CDlgPosTableItem* Editor() const { return m_editor; }
    CDlgTeaching* TeachingDialog() const;
    std::uint32_t SelectedItem() const { return m_selected; }
    ClipMode ClipboardMode() const { return m_clipMode; }

    // Buttons and menu commands.
    void OnRun();
    void OnTeaching();
    void OnRefreshButton();
    void OnLoadRom();
    void OnSaveRom();
    void OnLoadFile();
    void OnSaveFile();
    void OnEditItem();
    void OnClearItem();
    void OnClearAll();
    void OnCutItem();
    void OnCopyItem();
    void OnPasteItem();
    void OnRunSelected();
    void OpenEditor(std::uint32_t item);

protected:
    void ShowDrive() override;
    QList<DriveCache> NeededCaches() const override { return {DriveCache::Parameters, DriveCache::PosTable}; }
    void LoadEnded() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void RefreshList();
    void OnFollowTimer();
    void ApplyControlState(bool force);
    void FollowItem(std::uint32_t item);
    void SelectRow(std::uint32_t item);
    void OnRowClicked(int row);
    void OnModeChosen(bool singleStep);
    void UpdateActions();
    void ShowContextMenu(const QPoint& pos);
    void ShowCheckInposColumn();
    void StopRunningTable();
    bool HasSelectedItem() const;
    void WriteItem(std::uint32_t item, const PosTableItem& record);
    XFileFlow FileFlow() const;
    void ShowWrittenItem(std::uint32_t item);

    std::unique_ptr<Ui_CViewPosTable> ui;
    CPosTableModel* m_model = nullptr;

    CDlgPosTableItem* m_editor = nullptr;
    QPointer<CDlgTeaching> m_teachingDlg;
    QTimer m_followTimer;
    std::uint32_t m_selected = kNoItem;
    std::uint32_t m_clipItem = kNoItem;
    ClipMode m_clipMode = ClipMode::None;
    std::uint32_t m_followed = kNoItem;
    // What the buttons were last set for; none before the first time.
    struct XControlState {
        MotionState motion;
        bool selection;
        bool stepPending;
        bool operator==(const XControlState&) const = default;
    };
    std::optional<XControlState> m_controlState;
};

} // namespace tavo
