/*
 * Sets up the shared difference dialog from its generated form and hands out its widgets to the
 * dialogs built on it, which connect Write and Export themselves.
 */
#include "app/views/param_list/DlgDiffGrid.h"

#include "ui_DlgDiffGrid.h"

#include <QTableWidget>

namespace tavo {

CDlgDiffGrid::CDlgDiffGrid(const QString& gridName, const QStringList& headers, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui_CDlgDiffGrid>())
{
    ui->setupUi(this);
    // The grid takes the caller's object name, and the column count follows the header list, so
    // the headers decide how many columns there are.
    ui->gridDiff->setObjectName(gridName);
    ui->gridDiff->setColumnCount(static_cast<int>(headers.size()));
    ui->gridDiff->setHorizontalHeaderLabels(headers);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CDlgDiffGrid::~CDlgDiffGrid() = default;

QTableWidget* CDlgDiffGrid::Grid() const
{
    return ui->gridDiff;
}

QPushButton* CDlgDiffGrid::WriteButton() const
{
    return ui->btnWriteSelected;
}

QLabel* CDlgDiffGrid::Summary() const
{
    return ui->labelSummary;
}

QLabel* CDlgDiffGrid::SourceLabel() const
{
    return ui->labelSource;
}

QComboBox* CDlgDiffGrid::SourceCombo() const
{
    return ui->comboSource;
}

QPushButton* CDlgDiffGrid::ExportButton() const
{
    return ui->btnExportCsv;
}

} // namespace tavo
