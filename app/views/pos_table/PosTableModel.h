#pragma once
#include "models/PosTableItem.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

namespace tavo {

class CBoardInterface;

// The rows of the position table window: a copy of the drive's items taken
// at each refresh, formatted only when a row is drawn, so that a table of
// 512 items refreshes at once.
class CPosTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Copies every item of the drive; rows are blank while its table is not loaded.
    void Refresh(const CBoardInterface& drive);
    // Copies one item, whatever the table-loaded indication says.
    void RefreshRow(const CBoardInterface& drive, std::uint32_t item);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<PosTableItem> m_items;
    std::vector<bool> m_shown;
    std::uint8_t m_modelCode = 0;
};

} // namespace tavo
