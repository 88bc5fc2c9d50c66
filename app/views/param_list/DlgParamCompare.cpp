/*
 * Compares one drive's parameters with a second set of values and lists only the parameters that
 * differ. The second set comes from a parameter file, from another drive on the port with the same
 * model code, or from the defaults. Each source fills m_other and its title, and then Refresh
 * reads this drive and CompareParameters builds the rows that ShowRows draws. WriteSelected writes
 * the ticked rows' other values with WriteParametersChecked and then refreshes, so the grid
 * follows the drive's new values.
 */
#include "app/views/param_list/DlgParamCompare.h"

#include "app/kit/ProgressDlg.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/AtomicFile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace tavo {

namespace {

// Stored as item data in the source combo. A slave entry stores kSlave plus its number, so any
// value of kSlave or more names a drive, e.g. slave 2 is stored as 5.
enum Source { kChoose, kFile, kDefaults, kSlave };

// A read-only cell; number columns pass right to align their values.
QTableWidgetItem* Cell(const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// Only drives with this drive's model code, other than itself, are offered, and no slave is listed
// when this drive is missing. The grid starts empty, with the summary asking for a source.
CDlgParamCompare::CDlgParamCompare(CCommPort& port, std::uint8_t slave, QWidget* parent)
    : CDlgDiffGrid(QStringLiteral("gridCompare"),
                   {QString(), tr("No."), tr("Name"), tr("This drive"), tr("The other"), tr("Default")}, parent),
      m_port(port),
      m_slave(slave)
{
    setObjectName(QStringLiteral("dlgParamCompare"));
    setWindowTitle(tr("Compare Parameters"));
    SourceLabel()->setText(tr("Compare with:"));
    QComboBox* source = SourceCombo();
    source->addItem(tr("(choose)"), kChoose);
    source->addItem(tr("Parameter file..."), kFile);
    source->addItem(tr("Default values"), kDefaults);
    const CBoardInterface* self = Drive();
    for (unsigned s = 0; s < CCommPort::kMaxDrives; ++s) {
        const CBoardInterface* other = port.GetDrive(static_cast<std::uint8_t>(s));
        if (other && s != slave && self && other->GetModelCode() == self->GetModelCode())
            source->addItem(tr("Slave %1").arg(s), kSlave + static_cast<int>(s));
    }
    Grid()->setMinimumSize(620, 320);
    connect(WriteButton(), &QPushButton::clicked, this, [this] { WriteSelected(); });
    connect(ExportButton(), &QPushButton::clicked, this, &CDlgParamCompare::OnExport);
    // activated fires on each user choice, including a repeat of the current item, so the same
    // source can be compared again.
    connect(source, &QComboBox::activated, this, &CDlgParamCompare::OnSourceChosen);
    ShowRows();
}

CBoardInterface* CDlgParamCompare::Drive() const
{
    return m_port.GetDrive(m_slave);
}

// kChoose does nothing, and a cancelled file dialog leaves the previous comparison in place.
void CDlgParamCompare::OnSourceChosen(int index)
{
    const int source = SourceCombo()->itemData(index).toInt();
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

// The drive parses the file itself. On failure its problem text goes to both the summary and the
// message, and m_other keeps the previous source.
bool CDlgParamCompare::CompareWithFile(const QString& path)
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return false;
    std::vector<std::int32_t> values;
    if (!drive->ReadParameterFile(path.toLocal8Bit().toStdString(), values)) {
        const QString problem = QString::fromLocal8Bit(drive->GetFileProblem().c_str());
        Summary()->setText(problem);
        TellUser(this, QMessageBox::Warning, tr("Compare Parameters"), tr("Failed to read file."), problem);
        return false;
    }
    m_other = std::move(values);
    m_otherTitle = QFileInfo(path).fileName();
    return Refresh();
}

// Checked again here because the combo was filled when the dialog opened; a drive that has gone or
// no longer matches is refused without a message.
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

// Only a missing drive fails before Refresh, as the defaults need no read.
bool CDlgParamCompare::CompareWithDefaults()
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return false;
    m_other = DefaultParameterValues(*drive);
    m_otherTitle = tr("Default");
    return Refresh();
}

// A failed read leaves m_rows and the grid as they were.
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

// Every row gets an enabled, ticked box, so all differences are written unless the user clears
// some. The Other column's header takes the source title. Export is enabled once a source was
// chosen, even when nothing differs; Write is enabled only when a row exists.
void CDlgParamCompare::ShowRows()
{
    CBoardInterface* drive = Drive();
    Grid()->setRowCount(0);
    Grid()->horizontalHeaderItem(ColOther)->setText(m_otherTitle.isEmpty() ? tr("The other") : m_otherTitle);
    Grid()->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
        const XParamDiff& row = m_rows[static_cast<std::size_t>(r)];
        // The name cell stays blank when the drive or the item's info is missing.
        const CParamItemInfo* info = drive ? drive->GetParamItemInfo(row.param) : nullptr;
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Checked);
        Grid()->setItem(r, ColTick, tick);
        Grid()->setItem(r, ColNo, Cell(QString::number(row.param)));
        Grid()->setItem(r, ColName, Cell(info ? QString::fromLocal8Bit(info->GetName().c_str()) : QString()));
        Grid()->setItem(r, ColThis, Cell(QString::number(row.mine), true));
        Grid()->setItem(r, ColOther, Cell(QString::number(row.other), true));
        Grid()->setItem(r, ColDefault, Cell(QString::number(row.def), true));
    }
    Grid()->resizeColumnsToContents();
    if (m_otherTitle.isEmpty())
        Summary()->setText(tr("Choose what to compare this drive with."));
    else if (m_rows.empty())
        Summary()->setText(tr("No parameter differs."));
    else
        Summary()->setText(tr("%1 parameter(s) differ.").arg(m_rows.size()));
    WriteButton()->setEnabled(!m_rows.empty());
    ExportButton()->setEnabled(!m_otherTitle.isEmpty());
}

// Grid rows and m_rows share their order, so each ticked row writes its other value to its
// parameter number. The failure lines appear in the box only when there are some. Refresh runs
// after every attempt, so the rows show what the drive now holds.
XCheckedWriteReport CDlgParamCompare::WriteSelected()
{
    XCheckedWriteReport report;
    CBoardInterface* drive = Drive();
    if (!drive)
        return report;
    std::vector<XParamWrite> writes;
    for (int r = 0; r < Grid()->rowCount(); ++r)
        if (Grid()->item(r, ColTick)->checkState() == Qt::Checked)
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

// The CSV carries this drive's slave title and the other source's title beside the rows. On a
// failed write the user gets the generic message.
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
