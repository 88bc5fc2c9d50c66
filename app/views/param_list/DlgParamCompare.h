#pragma once
#include "models/CheckedWrite.h"
#include "models/ParamCompare.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tavo {

class CBoardInterface;
class CCommPort;

// This drive's parameters beside a parameter file, another drive of the same
// model or the defaults: only the rows that differ, each with a tick. "Write
// selected" writes the ticked rows' other values into this drive and reads
// every one back.
class CDlgParamCompare : public QDialog {
    Q_OBJECT
public:
    enum Column { ColTick, ColNo, ColName, ColThis, ColOther, ColDefault, ColumnCount };

    CDlgParamCompare(CCommPort& port, std::uint8_t slave, QWidget* parent);

    // The sources; false with a message shown when the other side cannot be read.
    bool CompareWithFile(const QString& path);
    bool CompareWithSlave(std::uint8_t slave);
    bool CompareWithDefaults();

    // Writes the ticked rows; the report also went to the user.
    XCheckedWriteReport WriteSelected();
    bool ExportCsv(const QString& path);

    QTableWidget* Grid() const { return m_grid; }
    QComboBox* Source() const { return m_source; }
    QPushButton* WriteButton() const { return m_write; }
    const std::vector<XParamDiff>& Rows() const { return m_rows; }

private:
    CBoardInterface* Drive() const;
    void OnSourceChosen(int index);
    // Reads this drive afresh and lists what differs from m_other.
    bool Refresh();
    void ShowRows();
    void OnExport();

    CCommPort& m_port;
    std::uint8_t m_slave;
    std::vector<std::int32_t> m_other;
    QString m_otherTitle;
    std::vector<XParamDiff> m_rows;
    QComboBox* m_source = nullptr;
    QLabel* m_summary = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_write = nullptr;
    QPushButton* m_export = nullptr;
};

} // namespace tavo
