#pragma once
#include "app/kit/ChildView.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class CViewBoardList;
}

namespace tavo {

class CCommMaster;
class CFListCtrl;

// The drives found on the open port, as a tree of the port and its drives,
// with the buttons that open the windows of the selected drive.
class CViewBoardList : public CChildView {
    Q_OBJECT
public:
    explicit CViewBoardList(QWidget* parent = nullptr);
    ~CViewBoardList() override;

    QString ViewClass() const override { return QStringLiteral("CViewBoardList"); }
    // The board list only refreshes its rows for an open request.
    void OpenDrive(std::uint32_t portSlave) override;
    void OnRefresh(std::uint8_t slave) override;

    void RefreshList();
    // Drives that stopped answering while the line stays, with their model
    // and since when, listed after the answering ones.
    struct XOfflineRow {
        std::uint8_t slave;
        QString model;
        QString since;
    };
    void SetOfflineRows(std::vector<XOfflineRow> rows);
    // Port number in the low 16 bits, slave number in the high 16 bits; -1
    // when nothing can be addressed.
    std::int64_t GetSelection();

    CFListCtrl* List() const;
    // Every column as wide as its widest text, and at least its starting width.
    void FitColumns();
    static int MinimumColumnWidth(int column);

    // MotorDefines.ini (the user's copy, else the shipped one); empty when it names no motor
    // of that number.
    static QString MotorName(int motorNo);

    // Marks the rows of drives that hold changes not saved to ROM.
    void ShowUnsavedMarks();
    static constexpr int kUnsavedImage = 0;
    // Marks, in the type column, the rows of drives whose alarm is active.
    void ShowAlarmMarks();
    // The network line's name, round trip and margin; none for a local port.
    void ShowLineToolTip();
    static constexpr int kAlarmImage = 1;
    static constexpr int kAlarmColumn = 1;
    // The alarm flags active on the slave of the open port (0: none).
    std::uint32_t ActiveAlarm(std::uint8_t slave) const;
    // The tooltip of a marked row, with the names of its active flags.
    static QString AlarmToolTip(std::uint8_t slave, const QString& flags);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<XOfflineRow> m_offline;
    void PostOpen(std::uint32_t notification);

    std::unique_ptr<Ui::CViewBoardList> ui;
    CCommMaster& m_master;
};

} // namespace tavo
