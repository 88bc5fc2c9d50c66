/*
 * Compares every drive on one port with a backup folder and lists each difference in the shared
 * grid dialog. Check reads the backup, runs CheckLineAgainstBackup under a progress window and
 * keeps the differences, which ShowRows turns into rows. WriteSelected sends the ticked rows
 * through WriteLineDifferences and then calls Check again, so the grid shows what the line now
 * holds. The port is looked up by number at each use rather than held, and each step stops when
 * that lookup yields null. CompareLineWithBackup is the entry point that asks for the folder and
 * runs the dialog.
 */
#include "app/views/param_list/DlgLineCheck.h"

#include "app/kit/ProgressDlg.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "platform/AtomicFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace tavo {

namespace {

QTableWidgetItem* Cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The progress window names the drive being read in the user's language.
class CSlaveProgress final : public CProgInterface {
public:
    explicit CSlaveProgress(CProgInterface& window) : m_window(window) {}
    bool Open(void* owner) override { return m_window.Open(owner); }
    bool IsCancelled() override { return m_window.IsCancelled(); }
    void SetText(const std::string& text) override
    {
        // rfind from position 0 can only match at the start, so this is a prefix test. substr(6)
        // drops the six characters of "Slave " and keeps the number, e.g. "Slave 3" becomes
        // tr("Slave %1") with 3. Any other text passes on unchanged.
        if (text.rfind("Slave ", 0) == 0)
            m_window.SetText(
                CDlgLineCheck::tr("Slave %1").arg(QString::fromStdString(text.substr(6))).toLocal8Bit().toStdString());
        else
            m_window.SetText(text);
    }
    void SetBarRange(int lower, int upper) override { m_window.SetBarRange(lower, upper); }
    void SetBarStep(int step) override { m_window.SetBarStep(step); }
    int SetBarPosition(int position) override { return m_window.SetBarPosition(position); }
    int AdvanceBy(int amount) override { return m_window.AdvanceBy(amount); }
    int Advance() override { return m_window.Advance(); }

private:
    // Held by reference, so the window must outlive this wrapper; Check declares the window first
    // in the same block.
    CProgInterface& m_window;
};

} // namespace

// The What column's text. Parameter rows also say where the value differs: not saved to ROM, saved
// to ROM, or in ROM. The Ram place breaks out to the plain "Parameter %1".
QString CDlgLineCheck::WhatText(const XLineDifference& d)
{
    switch (d.kind) {
    case LineDiffKind::Drive:
        return tr("Drive");
    case LineDiffKind::Model:
        return tr("Model");
    case LineDiffKind::Parameter:
        switch (d.place) {
        case ParamDiffPlace::Unsaved:
            return tr("Parameter %1, not saved to ROM").arg(d.param.param);
        case ParamDiffPlace::Saved:
            return tr("Parameter %1, saved to ROM").arg(d.param.param);
        case ParamDiffPlace::Rom:
            return tr("Parameter %1 in ROM").arg(d.param.param);
        case ParamDiffPlace::Ram:
            break;
        }
        return tr("Parameter %1").arg(d.param.param);
    case LineDiffKind::Pin:
        return (d.pin.output ? tr("Output pin %1") : tr("Input pin %1")).arg(d.pin.pin);
    case LineDiffKind::TableItem:
        return tr("Table item %1").arg(d.item);
    }
    return QString();
}

// Turns the check's English value words into the user's language. "none" and "empty" are
// translated whole, and "logic N level M" and "level N" keep their numbers inside a translated
// pattern, e.g. "logic 1 level 0" becomes tr("logic %1, level %2") with 1 and 0. Any other text is
// shown as it came.
QString CDlgLineCheck::ValueText(const std::string& text)
{
    // Static, so each pattern is built once; anchored at both ends, so a value that merely
    // contains these words is left as it is.
    static const QRegularExpression logicLevel(QStringLiteral("^logic (\\d+) level (\\d+)$"));
    static const QRegularExpression level(QStringLiteral("^level (\\d+)$"));
    const QString value = QString::fromLocal8Bit(text.c_str());
    if (value == QLatin1String("none"))
        return tr("none");
    if (value == QLatin1String("empty"))
        return tr("empty");
    if (const QRegularExpressionMatch m = logicLevel.match(value); m.hasMatch())
        return tr("logic %1, level %2").arg(m.captured(1), m.captured(2));
    if (const QRegularExpressionMatch m = level.match(value); m.hasMatch())
        return tr("level %1").arg(m.captured(1));
    return value;
}

// The first header is empty because that column holds only the tick. The grid starts with no rows;
// the caller runs Check to fill it.
CDlgLineCheck::CDlgLineCheck(std::uint8_t portNo, const QString& folder, QWidget* parent)
    : CDlgDiffGrid(QStringLiteral("gridDifferences"),
                   {QString(), tr("Slave"), tr("What"), tr("On the drive"), tr("In the backup"), tr("Name")}, parent),
      m_portNo(portNo),
      m_folder(folder)
{
    setObjectName(QStringLiteral("dlgLineCheck"));
    setWindowTitle(tr("Compare with backup"));
    SourceLabel()->setText(tr("Backup: %1").arg(QDir::toNativeSeparators(folder)));
    // The backup is the only source.
    SourceCombo()->hide();
    Summary()->setWordWrap(true);
    Grid()->setMinimumSize(680, 320);
    connect(WriteButton(), &QPushButton::clicked, this, [this] { WriteSelected(); });
    connect(ExportButton(), &QPushButton::clicked, this, &CDlgLineCheck::OnExport);
    ShowRows();
}

CCommPort* CDlgLineCheck::Port() const
{
    return CCommMaster::GetInstance().FindPort(m_portNo);
}

// The backup is read before the line is touched, so an unreadable folder is reported at once. The
// progress window lives only in the inner block and is closed before rows or message boxes appear.
// When a drive could not be read, the differences that were found are still shown, but the summary
// is replaced by the failures and false comes back.
bool CDlgLineCheck::Check()
{
    const QString caption = tr("Compare with backup");
    std::vector<XBackupDrive> backup;
    std::string problem;
    if (!ReadLineBackup(m_folder.toLocal8Bit().toStdString(), backup, problem)) {
        Summary()->setText(QString::fromLocal8Bit(problem.c_str()));
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to read file."), Summary()->text());
        return false;
    }
    if (!Port())
        return false;
    XLineCheck check;
    {
        CProgressDlg window(CProgressDlg::kCaptionLoading);
        CSlaveProgress progress(window);
        progress.Open(this);
        check = CheckLineAgainstBackup(*Port(), backup, false, &progress);
    }
    m_differences = std::move(check.differences);
    ShowRows();
    QStringList notes;
    for (const std::string& n : check.notes)
        notes << QString::fromLocal8Bit(n.c_str());
    // The notes go below the count that ShowRows has just written, so ShowRows must run first.
    if (!notes.isEmpty())
        Summary()->setText(Summary()->text() + QLatin1Char('\n') + notes.join(QLatin1Char('\n')));
    if (!check.failures.empty()) {
        QStringList lines;
        for (const std::string& f : check.failures)
            lines << QString::fromLocal8Bit(f.c_str());
        // The failures replace the whole summary, notes included.
        Summary()->setText(tr("The check is not whole.") + QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to load data."), lines.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

// Setting the row count to zero first drops every old item. Each row gets an item in the tick
// column: only a writable difference gets an enabled, ticked box. Other rows get an item with no
// flags, which reads as unchecked in WriteSelected. Write is enabled only when at least one row is
// writable.
void CDlgLineCheck::ShowRows()
{
    Grid()->setRowCount(0);
    Grid()->setRowCount(static_cast<int>(m_differences.size()));
    int writable = 0;
    for (int r = 0; r < static_cast<int>(m_differences.size()); ++r) {
        const XLineDifference& d = m_differences[static_cast<std::size_t>(r)];
        auto* tick = new QTableWidgetItem;
        if (d.writable) {
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            tick->setCheckState(Qt::Checked);
            ++writable;
        } else {
            tick->setFlags(Qt::NoItemFlags);
        }
        Grid()->setItem(r, ColTick, tick);
        Grid()->setItem(r, ColSlave, Cell(QString::number(d.slave)));
        Grid()->setItem(r, ColWhat, Cell(WhatText(d)));
        Grid()->setItem(r, ColDrive, Cell(ValueText(d.onDrive)));
        Grid()->setItem(r, ColBackup, Cell(ValueText(d.inBackup)));
        // Signal names are the program's; parameter names are the definition files'.
        const QByteArray name = QByteArray::fromStdString(d.name);
        // Pin names are looked up in the I/O setting view's translation context, so they read as
        // they do in that window.
        Grid()->setItem(r, ColName,
                        Cell(d.kind == LineDiffKind::Pin
                                 ? QCoreApplication::translate("tavo::CViewIOSetting", name.constData())
                                 : QString::fromLocal8Bit(name)));
    }
    Grid()->resizeColumnsToContents();
    Summary()->setText(m_differences.empty() ? tr("The line matches the backup.")
                                             : tr("%1 difference(s).").arg(m_differences.size()));
    WriteButton()->setEnabled(writable > 0);
}

// Grid rows and m_differences share their order, so the row index picks the difference. When no
// row is ticked or the port is gone, an empty report comes back and nothing is written. After a
// write, whatever the result, the line is checked again while the port is still found.
XCheckedWriteReport CDlgLineCheck::WriteSelected()
{
    XCheckedWriteReport report;
    std::vector<XLineDifference> chosen;
    for (int r = 0; r < Grid()->rowCount(); ++r)
        if (Grid()->item(r, ColTick)->checkState() == Qt::Checked)
            chosen.push_back(m_differences[static_cast<std::size_t>(r)]);
    if (chosen.empty() || !Port())
        return report;
    {
        CProgressDlg progress(CProgressDlg::kCaptionDefault);
        progress.Open(this);
        report = WriteLineDifferences(*Port(), chosen, &progress);
    }
    const QString caption = tr("Write selected");
    if (report.Ok()) {
        TellUser(this, QMessageBox::Information, caption, tr("%1 value(s) written and read back.").arg(chosen.size()));
    } else {
        QStringList lines;
        for (const std::string& f : report.failures)
            lines << QString::fromLocal8Bit(f.c_str());
        TellUser(this, QMessageBox::Warning, caption,
                 report.cancelled ? tr("Cancelled; what was written was read back.")
                                  : tr("Some values did not take on the drive."),
                 lines.join(QLatin1Char('\n')));
    }
    if (Port())
        Check();
    return report;
}

// Writes the differences as last shown through WriteFileAtomically. On failure the writer's error
// text goes to the user and false comes back.
bool CDlgLineCheck::ExportCsv(const QString& path)
{
    std::string error;
    if (WriteFileAtomically(path.toLocal8Bit().toStdString(), FormatLineCheckCsv(m_differences), &error))
        return true;
    TellUser(this, QMessageBox::Warning, tr("Export CSV..."), tr("Failed to save data to file."),
             QString::fromLocal8Bit(error.c_str()));
    return false;
}

void CDlgLineCheck::OnExport()
{
    if (const QString picked = AskFileToSave(this, QStringLiteral("CSV File(*.csv)"), QStringLiteral("csv"));
        !picked.isEmpty())
        ExportCsv(picked);
}

// A missing folder or port ends the flow quietly. The dialog opens even when Check failed, so the
// user still sees whatever summary Check left.
void CompareLineWithBackup(QWidget* parent, std::uint8_t portNo)
{
    const QString dir = AskFolder(parent, CDlgLineCheck::tr("Compare with backup..."));
    if (dir.isEmpty() || !CCommMaster::GetInstance().FindPort(portNo))
        return;
    CDlgLineCheck dialog(portNo, dir, parent);
    dialog.Check();
    CModalRuns::Exec(dialog);
}

} // namespace tavo
