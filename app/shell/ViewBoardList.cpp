/*
 * Shows the open port's drives as a tree, with the port row above one row per answering drive
 * followed by the offline ones. Three CChangeWatch polls, on the unsaved signature, an alarm
 * signature and the line's latency margin, redo the unsaved marks, the alarm marks and the tooltip
 * when their value moves. Drive rows carry the MakePortSlave pair with kSlaveRow set, the port row
 * without it, and GetSelection, both mark passes and the tooltip filter read that back. The
 * window-kind buttons post an open notification for the selected drive.
 */
#include "app/shell/ViewBoardList.h"

#include "app/kit/ViewRegistry.h"
#include "app/kit/WindowKind.h"
#include "app/shell/ConfigFolder.h"
#include "app/shell/UnsavedStatus.h"
#include "app/widgets/AppIcons.h"
#include "app/widgets/ChangeWatch.h"
#include "app/widgets/FListCtrl.h"
#include "master/AlarmWatch.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "platform/Profile.h"
#include "protocol/MainWindowLink.h"
#include "ui_ViewBoardList.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QRegularExpression>
#include <QToolTip>

#include <cstring>
#include <iterator>

namespace tavo {

namespace {
// These are column indexes in insertion order, and kMinimumWidths is indexed by them.
enum Column { kColDevice = 0, kColType = 1, kColMotor = 2, kColInfo = 3 };
constexpr std::uint32_t kMotorTextSize = 248;
constexpr std::size_t kMotorNameChars = 256;

// A row's data: the port/slave pair it names, with this bit set for a slave row.
constexpr std::uint64_t kSlaveRow = 1ull << 32;

// The widths the columns start with, and never go below.
constexpr int kMinimumWidths[] = {90, 150, 60, 270};

// "Slave 2" before "Slave 10": texts that differ only in a trailing number
// are ordered by that number, others as text.
int CompareRows(const CFListRows& rows, CFListRows::Handle a, CFListRows::Handle b, int column)
{
    // The prefix must end in a non-digit, so all-digit texts such as "9" and "10" fall through to
    // text order, where "10" comes first.
    static const QRegularExpression numbered(QStringLiteral("^(.*\\D)(\\d+)$"));
    const QString left = rows.GetCellText(a, column);
    const QString right = rows.GetCellText(b, column);
    const QRegularExpressionMatch l = numbered.match(left);
    const QRegularExpressionMatch r = numbered.match(right);
    // Prefixes compare case-insensitively: "Slave 2" against "slave 10" compares 2 with 10 and
    // gives -1, while "Port 3" against "Slave 1" is ordered as text.
    if (l.hasMatch() && r.hasMatch() && l.captured(1).compare(r.captured(1), Qt::CaseInsensitive) == 0) {
        const qulonglong x = l.captured(2).toULongLong();
        const qulonglong y = r.captured(2).toULongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return left.compare(right, Qt::CaseInsensitive);
}
} // namespace

CViewBoardList::CViewBoardList(QWidget* parent)
    : CChildView(parent), ui(std::make_unique<Ui::CViewBoardList>()), m_master(CCommMaster::GetInstance())
{
    ui->setupUi(this);
    CFListCtrl* list = ui->listBoards;
    list->SetFullRowSelect(true);
    list->SetGridLines(true);
    list->InsertColumn(-1, tr("Device List"), kMinimumWidths[kColDevice]);
    list->InsertColumn(-1, tr("Type"), kMinimumWidths[kColType]);
    list->InsertColumn(-1, tr("Motor"), kMinimumWidths[kColMotor]);
    list->InsertColumn(-1, tr("Information"), kMinimumWidths[kColInfo]);
    list->SetTreeColumn(kColDevice);
    list->SetRowCompareFunc(CompareRows);
    // Image 0 is the unsaved mark and image 1 the alarm mark, matching kUnsavedImage and
    // kAlarmImage.
    list->SetSmallImages({UnsavedMarkPixmap(), AlarmMarkPixmap()});
    auto* watch = new CChangeWatch([this] { return CUnsavedStatus::Signature(m_master); }, this);
    connect(watch, &CChangeWatch::Changed, this, &CViewBoardList::ShowUnsavedMarks);
    // The alarm flags of all drives in one number: any rise or clear moves it.
    auto* alarms = new CChangeWatch(
        [this] {
            quint64 signature = 0;
            for (std::uint8_t slave = 0; slave < CCommPort::kMaxDrives; ++slave)
                signature = signature * 31 + ActiveAlarm(slave) + (ActiveAlarm(slave) ? slave + 1u : 0u);
            return signature;
        },
        this);
    connect(alarms, &CChangeWatch::Changed, this, &CViewBoardList::ShowAlarmMarks);
    // A network line's margin widens when its answers come late.
    auto* margin = new CChangeWatch(
        [this] {
            const CCommPort* port = m_master.GetPortAt(0);
            return port ? quint64(port->GetLatencyMarginMs()) : 0;
        },
        this);
    connect(margin, &CChangeWatch::Changed, this, &CViewBoardList::ShowLineToolTip);
    // Tooltip events over the rows go through eventFilter, which shows the alarm flags of the row
    // under the cursor.
    list->viewport()->installEventFilter(this);

    for (const XWindowKindInfo& info : WindowKinds()) {
        if (!info.boardListButton)
            continue;
        const std::uint32_t notification = info.notification;
        auto* button = findChild<QPushButton*>(QString::fromLatin1(info.boardListButton));
        if (!button)
            continue;
        connect(button, &QPushButton::clicked, this, [this, notification] { PostOpen(notification); });
        if (!IsKindBuilt(info.kind)) {
            button->setEnabled(false);
            button->setToolTip(KindNotBuiltToolTip());
        }
    }
}

CViewBoardList::~CViewBoardList() = default;

CFListCtrl* CViewBoardList::List() const
{
    return ui->listBoards;
}

// The port/slave argument is ignored, so any open request rebuilds the whole list.
void CViewBoardList::OpenDrive(std::uint32_t)
{
    RefreshList();
}

void CViewBoardList::OnRefresh(std::uint8_t)
{
    RefreshList();
}

QString CViewBoardList::MotorName(int motorNo)
{
    // Looks up the key motorNo in section MOTOR_NUMBER, with an empty default and a buffer of
    // kMotorNameChars.
    const std::string file = DataFilePath("MotorDefines.ini");
    return QString::fromLocal8Bit(
        ReadProfileString(file, "MOTOR_NUMBER", std::to_string(motorNo), "", kMotorNameChars).c_str());
}

void CViewBoardList::SetOfflineRows(std::vector<XOfflineRow> rows)
{
    m_offline = std::move(rows);
    RefreshList();
}

void CViewBoardList::RefreshList()
{
    CFListCtrl* list = ui->listBoards;
    // Deleting under the root clears the whole tree; with no port or no drives, the list stays
    // empty and has no tooltip.
    list->DeleteRow(CFListCtrl::ROW_ROOT);
    list->setToolTip(QString());
    CCommPort* port = m_master.GetPortAt(0);
    if (!port || port->GetDriveCount() == 0)
        return;

    // A network line is named as the user gave it, with what its round trip costs.
    const bool network = port->IsNetworkLine();
    const QString lineName = QString::fromStdString(port->GetLineName());
    const CFListCtrl::Handle portRow =
        list->InsertRow(CFListCtrl::ROW_ROOT, CFListCtrl::INSERT_LAST,
                        network ? tr("Port %1").arg(lineName) : tr("Port %1").arg(port->GetPortNo()));
    ShowLineToolTip();
    // The port row's data lacks kSlaveRow, which is how GetSelection and the mark passes tell it
    // apart from drive rows.
    list->SetRowData(portRow, MakePortSlave(port->GetPortNo(), 0));
    list->SetCellText(portRow, kColInfo, tr("Baudrate : %1").arg(port->GetBaudrate()));

    std::uint8_t slave = port->FirstSlave();
    for (;;) {
        // The row is inserted before the drive is looked up, so a slave without a drive still gets
        // a bare "Slave N" row before the loop stops.
        const CFListCtrl::Handle row = list->InsertRow(portRow, CFListCtrl::INSERT_LAST, tr("Slave %1").arg(slave));
        list->SetRowData(row, kSlaveRow | MakePortSlave(port->GetPortNo(), slave));
        CBoardInterface* drive = port->GetDrive(slave);
        if (!drive)
            break;
        list->SetCellText(row, kColType, QString::fromLocal8Bit(drive->GetModelName()));
        list->SetCellText(row, kColInfo, tr("Ver : %1").arg(QString::fromLocal8Bit(drive->GetInfoText())));
        list->SetCellText(row, kColMotor, QString());
        // Straight to the port: a drive that does not answer only leaves the
        // column empty.
        std::uint8_t motorNo = 0;
        char motorText[kMotorTextSize] = {};
        // A result of 0 means the motor info arrived. The name from MotorDefines.ini is preferred,
        // and the drive's own text is used when the file names no motor of that number. strnlen
        // keeps the read inside the buffer when the text has no terminator.
        if (port->DoCmdGetMotorInfo(slave, motorNo, motorText, sizeof motorText) == 0) {
            const QString name = MotorName(motorNo);
            const QString text = QString::fromLocal8Bit(motorText, static_cast<qsizetype>(strnlen(motorText, sizeof motorText)));
            list->SetCellText(row, kColMotor, name.isEmpty() ? text : name);
        }
        // NextSlave returning its own argument ends the walk after the last slave.
        const std::uint8_t next = port->NextSlave(slave);
        if (next == slave)
            break;
        slave = next;
    }
    for (const XOfflineRow& offline : m_offline) {
        const CFListCtrl::Handle row =
            list->InsertRow(portRow, CFListCtrl::INSERT_LAST, tr("Slave %1").arg(offline.slave));
        list->SetCellText(row, kColType, offline.model);
        list->SetCellText(row, kColInfo, tr("offline since %1").arg(offline.since));
    }
    // Expands the port row, which is the root's first child.
    list->SetCollapsed(list->GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_CHILD), false);
    ShowUnsavedMarks();
    ShowAlarmMarks();
    FitColumns();
}

std::uint32_t CViewBoardList::ActiveAlarm(std::uint8_t slave) const
{
    const CCommPort* port = m_master.GetPortAt(0);
    const CAlarmWatch* watch = port ? port->GetAlarmWatch() : nullptr;
    // Gives 0 when there is no port, no alarm watch, or no drive at that slave.
    return watch && port->GetDrive(slave) ? watch->ActiveFlags(port->GetPortNo(), slave) : 0;
}

void CViewBoardList::ShowLineToolTip()
{
    const CCommPort* port = m_master.GetPortAt(0);
    // Empty for a local port or a line with no drives, which also clears any earlier network
    // tooltip.
    ui->listBoards->setToolTip(port && port->IsNetworkLine() && port->GetDriveCount() > 0
                                   ? tr("%1\nRound trip %2 ms; every answer may take %3 ms longer.")
                                         .arg(QString::fromStdString(port->GetLineName()))
                                         .arg(port->GetRoundTripMs())
                                         .arg(port->GetLatencyMarginMs())
                                   : QString());
}

void CViewBoardList::ShowAlarmMarks()
{
    CFListCtrl* list = ui->listBoards;
    const CFListCtrl::Handle portRow = list->GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_CHILD);
    if (portRow == CFListCtrl::ROW_NONE)
        return;
    // Only the first port row's children are walked, and rows without kSlaveRow get image -1,
    // which shows no alarm mark.
    for (CFListCtrl::Handle row = list->GetNextRow(portRow, CFListRows::NEXT_CHILD); row != CFListCtrl::ROW_NONE;
         row = list->GetNextRow(row, CFListRows::NEXT_SIBLING)) {
        const std::uint64_t data = list->GetRowData(row);
        const bool alarm = (data & kSlaveRow) && ActiveAlarm(SlaveOfPair(static_cast<std::uint32_t>(data))) != 0;
        list->SetCellImage(row, kAlarmColumn, alarm ? kAlarmImage : -1);
    }
    list->viewport()->update();
}

bool CViewBoardList::eventFilter(QObject* watched, QEvent* event)
{
    CFListCtrl* list = ui->listBoards;
    // Every event other than a tooltip event on the viewport goes to the base filter unchanged.
    if (watched != list->viewport() || event->type() != QEvent::ToolTip)
        return CChildView::eventFilter(watched, event);
    // Over a marked drive: its active alarm flags; elsewhere the list's own tooltip.
    auto* help = static_cast<QHelpEvent*>(event);
    const CFListCtrl::Handle row = list->RowAt(help->pos());
    const std::uint64_t data = row != CFListCtrl::ROW_NONE ? list->GetRowData(row) : 0;
    const std::uint8_t slave = SlaveOfPair(static_cast<std::uint32_t>(data));
    const CCommPort* port = m_master.GetPortAt(0);
    // Only drive rows whose drive is still present are checked; a port row, a point between rows,
    // or a drive with no active flag falls back to the default tooltip.
    const CBoardInterface* drive = port && (data & kSlaveRow) ? port->GetDrive(slave) : nullptr;
    const std::uint32_t flags = drive ? ActiveAlarm(slave) : 0;
    if (flags == 0)
        return CChildView::eventFilter(watched, event);
    QStringList names;
    // The flag names are split on ", ", each is translated in the tavo::CViewMotion context, and
    // they are joined again.
    for (const QString& name : QString::fromStdString(AlarmFlagNames(drive->GetKind(), flags))
                                   .split(QStringLiteral(", "), Qt::SkipEmptyParts))
        names << QCoreApplication::translate("tavo::CViewMotion", name.toUtf8().constData());
    QToolTip::showText(help->globalPos(), AlarmToolTip(slave, names.join(QStringLiteral(", "))), list->viewport());
    // Returning true consumes the event, so the list's own tooltip does not replace this one.
    return true;
}

QString CViewBoardList::AlarmToolTip(std::uint8_t slave, const QString& flags)
{
    return tr("Slave %1: alarm active (%2). The Fault Journal window lists it.").arg(slave).arg(flags);
}

void CViewBoardList::ShowUnsavedMarks()
{
    CFListCtrl* list = ui->listBoards;
    CCommPort* port = m_master.GetPortAt(0);
    const CFListCtrl::Handle portRow = list->GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_CHILD);
    if (!port || portRow == CFListCtrl::ROW_NONE)
        return;
    for (CFListCtrl::Handle row = list->GetNextRow(portRow, CFListRows::NEXT_CHILD); row != CFListCtrl::ROW_NONE;
         row = list->GetNextRow(row, CFListRows::NEXT_SIBLING)) {
        const std::uint64_t data = list->GetRowData(row);
        const CBoardInterface* drive =
            data & kSlaveRow ? port->GetDrive(SlaveOfPair(static_cast<std::uint32_t>(data))) : nullptr;
        // Unsaved marks go in the device column and alarm marks in the type column, so one row can
        // show both.
        list->SetCellImage(row, kColDevice, drive && drive->HasUnsavedChanges() ? kUnsavedImage : -1);
    }
}

void CViewBoardList::FitColumns()
{
    for (int column = 0; column < static_cast<int>(std::size(kMinimumWidths)); ++column)
        ui->listBoards->FitColumnToContent(column, kMinimumWidths[column]);
}

int CViewBoardList::MinimumColumnWidth(int column)
{
    // Returns 0 for any column outside the four that have a minimum.
    return column >= 0 && column < static_cast<int>(std::size(kMinimumWidths)) ? kMinimumWidths[column] : 0;
}

std::int64_t CViewBoardList::GetSelection()
{
    CFListCtrl* list = ui->listBoards;
    if (!m_master.GetPortAt(0))
        return -1;
    CFListCtrl::Handle row = list->GetSelectedRow();
    // With nothing selected, the first row on the visible page is selected and used; an empty
    // list, or no such row, gives -1.
    if (row == CFListCtrl::ROW_NONE) {
        if (list->GetRowCount() == 0)
            return -1;
        const CFListCtrl::Handle top = list->GetNextRow(CFListCtrl::ROW_ROOT, CFListRows::NEXT_FIRSTONPAGE);
        if (top == CFListCtrl::ROW_NONE)
            return -1;
        list->SelectRow(top, true);
        row = top;
    }
    // A port row stands for its first slave.
    if (!(list->GetRowData(row) & kSlaveRow)) {
        const CFListCtrl::Handle firstChild = list->GetNextRow(row, CFListRows::NEXT_CHILD);
        if (firstChild != CFListCtrl::ROW_NONE)
            row = firstChild;
    }
    // The cast drops kSlaveRow and keeps the 32-bit pair, so the result is never negative and -1
    // stays free to mean nothing.
    return static_cast<std::uint32_t>(list->GetRowData(row));
}

void CViewBoardList::PostOpen(std::uint32_t notification)
{
    const std::int64_t selection = GetSelection();
    if (selection == -1)
        return;
    // Nothing is posted without a selection or a main window link; the selection goes as the last
    // argument, after 1.
    if (CMainWindowLink* link = GetMainWindowLink())
        link->PostNotification(notification, 1, static_cast<std::uintptr_t>(selection));
}

} // namespace tavo
