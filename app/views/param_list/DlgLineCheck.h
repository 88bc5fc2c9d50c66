#pragma once
#include "app/views/param_list/DlgDiffGrid.h"
#include "master/LineCheck.h"

#include <cstdint>
#include <vector>

namespace tavo {

class CCommPort;

// The line beside a backup folder: every difference per drive, the ones
// that can be written with a tick. "Write selected" writes the backup's
// values of the ticked rows and reads them back; the line is then checked
// again.
class CDlgLineCheck : public CDlgDiffGrid {
    Q_OBJECT
public:
    enum Column { ColTick, ColSlave, ColWhat, ColDrive, ColBackup, ColName, ColumnCount };

    CDlgLineCheck(std::uint8_t portNo, const QString& folder, QWidget* parent);

    // Reads the backup and the line; false (with the reason shown) when the
    // backup is unsound or a drive could not be read.
    bool Check();
    XCheckedWriteReport WriteSelected();
    bool ExportCsv(const QString& path);

    const std::vector<XLineDifference>& Differences() const { return m_differences; }

    // A difference's kind and the values as the user reads them.
    static QString WhatText(const XLineDifference& d);
    static QString ValueText(const std::string& text);

private:
    CCommPort* Port() const;
    void ShowRows();
    void OnExport();

    std::uint8_t m_portNo;
    QString m_folder;
    std::vector<XLineDifference> m_differences;
};

// Asks for a backup folder and shows the line's differences from it.
void CompareLineWithBackup(QWidget* parent, std::uint8_t portNo);

} // namespace tavo
