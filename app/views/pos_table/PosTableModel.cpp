/*
 * Keeps a snapshot of the drive's position-table items for a Qt table view and formats a cell only
 * when the view asks for it, through PosCellText. Refresh copies the whole table, and RefreshRow
 * copies one item after a write. A shown flag per row keeps a row blank until real data has been
 * copied into it.
 */
#include "app/views/pos_table/PosTableModel.h"

#include "app/views/pos_table/PosTableFields.h"
#include "models/BoardInterface.h"

#include <QCoreApplication>

namespace tavo {

// A change in row count needs a model reset so the view drops its old rows. With an equal count,
// only dataChanged is emitted, from column 1 onward, because column 0 is the row number and does
// not change. Every row is first set to an erased, unshown item, so rows with no record, or any
// row while the table is unloaded, show blank.
void CPosTableModel::Refresh(const CBoardInterface& drive)
{
    const std::uint32_t count = drive.GetPosTableCount();
    const bool loaded = drive.IsLoaded(DriveCache::PosTable);
    const bool resize = count != m_items.size();
    if (resize)
        beginResetModel();
    m_modelCode = drive.GetModelCode();
    m_items.assign(count, PosTableItem::Erased());
    m_shown.assign(count, false);
    for (std::uint32_t i = 0; i < count; ++i) {
        const PosTableItem* record = drive.GetPosTableItem(i);
        if (record && loaded) {
            m_items[i] = *record;
            m_shown[i] = true;
        }
    }
    if (resize)
        endResetModel();
    else if (count > 0)
        emit dataChanged(index(0, kColCommand), index(static_cast<int>(count) - 1, kPosColumnCount - 1));
}

// Items the drive has no record for, or beyond the current rows, are ignored. The table is never
// grown here, so Refresh must run first after a count change.
void CPosTableModel::RefreshRow(const CBoardInterface& drive, std::uint32_t item)
{
    const PosTableItem* record = drive.GetPosTableItem(item);
    if (!record || item >= m_items.size())
        return;
    m_items[item] = *record;
    m_shown[item] = true;
    const int row = static_cast<int>(item);
    emit dataChanged(index(row, kColCommand), index(row, kPosColumnCount - 1));
}

void CPosTableModel::Clear()
{
    beginResetModel();
    m_items.clear();
    m_shown.clear();
    endResetModel();
}

int CPosTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int CPosTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kPosColumnCount;
}

QVariant CPosTableModel::data(const QModelIndex& index, int role) const
{
    // rowCount() with the default parent gives the row count, which bounds both vectors.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == kColNo ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (index.column() == kColNo)
        return QString::number(index.row());
    // An unshown row still shows its number but blanks every other cell.
    if (!m_shown[row])
        return QString();
    return PosCellText(m_items[row], index.column(), m_modelCode, static_cast<std::uint32_t>(m_items.size()));
}

QVariant CPosTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kPosColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("tavo::CViewPosTable", PosColumnInfo(section).header);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(section == kColNo ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace tavo
