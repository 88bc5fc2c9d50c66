#pragma once
#include "app/views/param_list/DlgDiffGrid.h"
#include "models/CheckedWrite.h"
#include "models/ParamCompare.h"

#include <cstdint>
#include <vector>

namespace tavo {

class CBoardInterface;
class CCommPort;

// This drive's parameters beside a parameter file, another drive of the same
// model or the defaults: only the rows that differ, each with a tick. "Write
// selected" writes the ticked rows' other values into this drive and reads
// every one back.
class CDlgParamCompare : public CDlgDiffGrid {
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

    QComboBox* Source() const { return SourceCombo(); }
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
};

} // namespace tavo
