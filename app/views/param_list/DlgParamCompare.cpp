#include "app/views/param_list/DlgParamCompare.h"

#include "app/kit/ProgressDlg.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/AtomicFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavo {

namespace {

enum Source { kChoose, kFile, kDefaults, kSlave };

QTableWidgetItem* Cell(const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

CDlgParamCompare::CDlgParamCompare(CCommPort& port, std::uint8_t slave, QWidget* parent)
    : QDialog(parent), m_port(port), m_slave(slave)
{
    setObjectName(QStringLiteral("dlgParamCompare"));
    setWindowTitle(tr("Compare Parameters"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Compare with:"), this));
    m_source = new QComboBox(this);
    m_source->setObjectName(QStringLiteral("comboSource"));
    m_source->addItem(tr("(choose)"), kChoose);
    m_source->addItem(tr("Parameter file..."), kFile);
    m_source->addItem(tr("Default values"), kDefaults);
    const CBoardInterface* self = Drive();
    for (unsigned s = 0; s < CCommPort::kMaxDrives; ++s) {
        const CBoardInterface* other = port.GetDrive(static_cast<std::uint8_t>(s));
        if (other && s != slave && self && other->GetModelCode() == self->GetModelCode())
            m_source->addItem(tr("Slave %1").arg(s), kSlave + static_cast<int>(s));
    }
    top->addWidget(m_source, 1);
    layout->addLayout(top);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("labelSummary"));
    layout->addWidget(m_summary);

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("gridCompare"));
    m_grid->setHorizontalHeaderLabels(
        {QString(), tr("No."), tr("Name"), tr("This drive"), tr("The other"), tr("Default")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setMinimumSize(620, 320);
    layout->addWidget(m_grid, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_write = buttons->addButton(tr("Write selected"), QDialogButtonBox::ActionRole);
    m_write->setObjectName(QStringLiteral("btnWriteSelected"));
    m_export = buttons->addButton(tr("Export CSV..."), QDialogButtonBox::ActionRole);
    m_export->setObjectName(QStringLiteral("btnExportCsv"));
    buttons->addButton(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_write, &QPushButton::clicked, this, [this] { WriteSelected(); });
    connect(m_export, &QPushButton::clicked, this, &CDlgParamCompare::OnExport);
    connect(m_source, &QComboBox::activated, this, &CDlgParamCompare::OnSourceChosen);
    ShowRows();
}

CBoardInterface* CDlgParamCompare::Drive() const
{
    return m_port.GetDrive(m_slave);
}

void CDlgParamCompare::OnSourceChosen(int index)
{
    const int source = m_source->itemData(index).toInt();
    if (source == kFile) {
        const QString path = AskFileToOpen(this, QStringLiteral("Parameter File(*.fpt)"));
        if (!path.isEmpty())
            CompareWithFile(path);
    } else if (source == kDefaults) {
        CompareWithDefaults();
    } else if (source >= kSlave) {
        CompareWithSlave(static_cast<std::uint8_t>(source - kSlave));
    }
}

bool CDlgParamCompare::CompareWithFile(const QString& path)
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return false;
    std::vector<std::int32_t> values;
    if (!drive->ReadParameterFile(path.toLocal8Bit().toStdString(), values)) {
        const QString problem = QString::fromLocal8Bit(drive->GetFileProblem().c_str());
        m_summary->setText(problem);
        TellUser(this, QMessageBox::Warning, tr("Compare Parameters"), tr("Failed to read file."), problem);
        return false;
    }
    m_other = std::move(values);
    m_otherTitle = QFileInfo(path).fileName();
    return Refresh();
}

bool CDlgParamCompare::CompareWithSlave(std::uint8_t slave)
{
    CBoardInterface* drive = Drive();
    CBoardInterface* other = m_port.GetDrive(slave);
    if (!drive || !other || other->GetModelCode() != drive->GetModelCode())
        return false;
    std::vector<std::int32_t> values;
    if (!ReadParameterValues(*other, values)) {
        TellUser(this, QMessageBox::Warning, tr("Compare Parameters"), tr("Failed to load data."));
        return false;
    }
    m_other = std::move(values);
    m_otherTitle = tr("Slave %1").arg(slave);
    return Refresh();
}

bool CDlgParamCompare::CompareWithDefaults()
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return false;
    m_other = DefaultParameterValues(*drive);
    m_otherTitle = tr("Default");
    return Refresh();
}

bool CDlgParamCompare::Refresh()
{
    CBoardInterface* drive = Drive();
    std::vector<std::int32_t> mine;
    if (!drive || !ReadParameterValues(*drive, mine)) {
        TellUser(this, QMessageBox::Warning, tr("Compare Parameters"), tr("Failed to load data."));
        return false;
    }
    m_rows = CompareParameters(*drive, m_other);
    ShowRows();
    return true;
}

void CDlgParamCompare::ShowRows()
{
    CBoardInterface* drive = Drive();
    m_grid->setRowCount(0);
    m_grid->horizontalHeaderItem(ColOther)->setText(m_otherTitle.isEmpty() ? tr("The other") : m_otherTitle);
    m_grid->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const XParamDiff& row = m_rows[static_cast<std::size_t>(r)];
        const CParamItemInfo* info = drive ? drive->GetParamItemInfo(row.param) : nullptr;
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Checked);
        m_grid->setItem(r, ColTick, tick);
        m_grid->setItem(r, ColNo, Cell(QString::number(row.param)));
        m_grid->setItem(r, ColName, Cell(info ? QString::fromLocal8Bit(info->GetName().c_str()) : QString()));
        m_grid->setItem(r, ColThis, Cell(QString::number(row.mine), true));
        m_grid->setItem(r, ColOther, Cell(QString::number(row.other), true));
        m_grid->setItem(r, ColDefault, Cell(QString::number(row.def), true));
    }
    m_grid->resizeColumnsToContents();
    if (m_otherTitle.isEmpty())
        m_summary->setText(tr("Choose what to compare this drive with."));
    else if (m_rows.empty())
        m_summary->setText(tr("No parameter differs."));
    else
        m_summary->setText(tr("%1 parameter(s) differ.").arg(m_rows.size()));
    m_write->setEnabled(!m_rows.empty());
    m_export->setEnabled(!m_otherTitle.isEmpty());
}

XCheckedWriteReport CDlgParamCompare::WriteSelected()
{
    XCheckedWriteReport report;
    CBoardInterface* drive = Drive();
    if (!drive)
        return report;
    std::vector<XParamWrite> writes;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (m_grid->item(r, ColTick)->checkState() == Qt::Checked)
            writes.push_back({m_rows[static_cast<std::size_t>(r)].param, m_rows[static_cast<std::size_t>(r)].other});
    if (writes.empty())
        return report;
    {
        CProgressDlg progress(CProgressDlg::kCaptionDefault);
        progress.Open(this);
        report = WriteParametersChecked(*drive, writes, &progress);
    }
    const QString caption = tr("Write selected");
    if (report.Ok()) {
        TellUser(this, QMessageBox::Information, caption, tr("%1 value(s) written and read back.").arg(writes.size()));
    } else {
        QStringList lines;
        for (const std::string& f : report.failures)
            lines << QString::fromLocal8Bit(f.c_str());
        QMessageBox box(QMessageBox::Warning, caption,
                        report.cancelled ? tr("Cancelled; what was written was read back.")
                                         : tr("Some values did not take on the drive."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("writeReportBox"));
        if (!lines.isEmpty())
            box.setInformativeText(lines.join(QLatin1Char('\n')));
        CModalRuns::Exec(box);
    }
    Refresh();
    return report;
}

bool CDlgParamCompare::ExportCsv(const QString& path)
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return false;
    const std::string csv = FormatParamDiffCsv(*drive, m_rows, tr("Slave %1").arg(m_slave).toStdString(),
                                               m_otherTitle.toStdString());
    std::string error;
    if (WriteFileAtomically(path.toLocal8Bit().toStdString(), csv, &error))
        return true;
    TellUser(this, QMessageBox::Warning, tr("Export CSV..."), tr("Failed to save data to file."));
    return false;
}

void CDlgParamCompare::OnExport()
{
    if (const QString picked = AskFileToSave(this, QStringLiteral("CSV File(*.csv)"), QStringLiteral("csv"));
        !picked.isEmpty())
        ExportCsv(picked);
}

} // namespace tavo
