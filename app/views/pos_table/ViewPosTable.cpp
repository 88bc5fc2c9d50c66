/*
 * Shows a drive's position table in a list and lets the user act on it: running from a selected
 * item, single-step mode, editing through CDlgPosTableItem, teaching through CDlgTeaching,
 * cut/copy/paste, clearing, and re-reading items. CPosTableModel holds the rows, and after each
 * write only the written row is refreshed, through ShowWrittenItem or OnItemWritten. A follow
 * timer polls the drive and recomputes the button states whenever they differ from the last
 * m_controlState. While a table runs or a single step waits, the timer moves the selection to the
 * drive's current item. m_selected is the item most actions use; it is kept in step with the
 * list's current row, with clicks and with keys.
 */
#include "app/views/pos_table/ViewPosTable.h"

#include "app/kit/ProgressDlg.h"
#include "app/views/pos_table/DlgPosTableItem.h"
#include "app/views/pos_table/DlgTeaching.h"
#include "app/views/pos_table/PosTableFields.h"
#include "app/views/pos_table/PosTableModel.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/SlaveSelector.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "ui_ViewPosTable.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace tavo {

namespace {

// The vertical header is set to Fixed, so rows keep this height in pixels.
constexpr int kRowHeight = 18;

// The column's own width, or more where the font needs it: no header and no
// value is cut off.
int FittedWidth(const QTableView& list, int column)
{
    // The margin covers the focus frame on both sides plus one pixel each.
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const int value = list.fontMetrics().horizontalAdvance(QString::fromLatin1(PosColumnInfo(column).widest)) + margin;
    return std::max({PosColumnInfo(column).width, list.horizontalHeader()->sectionSizeHint(column), value});
}

} // namespace

CViewPosTable::CViewPosTable(QWidget* parent)
    : CDriveView(WindowKind::PosTable, parent),
      ui(std::make_unique<Ui_CViewPosTable>())
{
    setObjectName(QStringLiteral("CViewPosTable"));
    BuildForm();
    // Only RefreshList starts the timer, so polling begins once a drive has been shown.
    m_followTimer.setInterval(kFollowPeriodMs);
    connect(&m_followTimer, &QTimer::timeout, this, &CViewPosTable::OnFollowTimer);
    UseKit(ui->slaveSelector, ui->btnClose);
    UpdateActions();
}

CViewPosTable::~CViewPosTable()
{
    DetachDrive();
}

void CViewPosTable::BuildForm()
{
    // setupUi must run first, because the model, the header settings and the fitted widths all act
    // on the list it creates.
    ui->setupUi(this);
    m_model = new CPosTableModel(this);
    ui->listPosTable->setModel(m_model);
    ui->listPosTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->listPosTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    ui->listPosTable->horizontalHeader()->setSectionsClickable(false);
    // Widths are fitted after setModel, because sectionSizeHint reads the header text the model
    // supplies.
    for (int c = 0; c < kPosColumnCount; ++c)
        ui->listPosTable->setColumnWidth(c, FittedWidth(*ui->listPosTable, c));
    // The filter sees key presses in the list before the list acts on them; see eventFilter.
    ui->listPosTable->installEventFilter(this);

    // The context menu's commands; Ctrl+X, C and V reach them without the menu.
    addActions({ui->actCutItem, ui->actCopyItem, ui->actPasteItem});
    connect(ui->actEditItem, &QAction::triggered, this, &CViewPosTable::OnEditItem);
    connect(ui->actClearItem, &QAction::triggered, this, &CViewPosTable::OnClearItem);
    connect(ui->actClearAll, &QAction::triggered, this, &CViewPosTable::OnClearAll);
    connect(ui->actCutItem, &QAction::triggered, this, &CViewPosTable::OnCutItem);
    connect(ui->actCopyItem, &QAction::triggered, this, &CViewPosTable::OnCopyItem);
    connect(ui->actPasteItem, &QAction::triggered, this, &CViewPosTable::OnPasteItem);
    connect(ui->actRunSelected, &QAction::triggered, this, &CViewPosTable::OnRunSelected);

    connect(ui->btnRun, &QPushButton::clicked, this, &CViewPosTable::OnRun);
    connect(ui->btnTeaching, &QPushButton::clicked, this, &CViewPosTable::OnTeaching);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &CViewPosTable::OnRefreshButton);
    connect(ui->btnLoadRom, &QPushButton::clicked, this, &CViewPosTable::OnLoadRom);
    connect(ui->btnSaveRom, &QPushButton::clicked, this, &CViewPosTable::OnSaveRom);
    connect(ui->btnLoadFile, &QPushButton::clicked, this, &CViewPosTable::OnLoadFile);
    connect(ui->btnSaveFile, &QPushButton::clicked, this, &CViewPosTable::OnSaveFile);
    connect(ui->radioNormal, &QRadioButton::clicked, this, [this] { OnModeChosen(false); });
    connect(ui->radioSingleStep, &QRadioButton::clicked, this, [this] { OnModeChosen(true); });
    QTableView* list = ui->listPosTable;
    connect(list, &QTableView::clicked, this, [this](const QModelIndex& index) { OnRowClicked(index.row()); });
    connect(list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OpenEditor(static_cast<std::uint32_t>(index.row()));
    });
    connect(list, &QTableView::customContextMenuRequested, this, &CViewPosTable::ShowContextMenu);
    // A row beyond the drive's table, or any row with no drive attached, is not taken as the
    // selected item.
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && Drive() && std::uint32_t(current.row()) < Drive()->GetPosTableCount())
            m_selected = static_cast<std::uint32_t>(current.row());
    });
    // The selection changes after the current row.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CViewPosTable::UpdateActions);
}

QTableView* CViewPosTable::List() const
{
    return ui->listPosTable;
}

CDlgTeaching* CViewPosTable::TeachingDialog() const
{
    return m_teachingDlg.data();
}

void CViewPosTable::AttachDrive(std::uint8_t port, std::uint8_t slave)
{
    CDriveView::AttachDrive(port, slave);
    // The list shows the drive's table as it loads.
    if (Drive() && IsLoading())
        Reload();
}

void CViewPosTable::DetachDrive()
{
    // The timer stops first so it cannot poll a drive that is being detached. A running table is
    // stopped before the base class lets the drive go.
    m_followTimer.stop();
    StopRunningTable();
    CDriveView::DetachDrive();
}

bool CViewPosTable::IsTestRunning() const
{
    const CBoardInterface* drive = Drive();
    return drive && drive->IsTableRunning();
}

void CViewPosTable::StopRunningTable()
{
    // A table left running has nobody watching it.
    if (CBoardInterface* drive = Drive(); drive && drive->IsTableRunning())
        drive->MoveStop(false);
}

void CViewPosTable::LoadEnded()
{
    if (CBoardInterface* drive = Drive(); drive && !drive->IsLoaded(DriveCache::PosTable))
        TellUser(this, QMessageBox::Warning, tr("Error"), tr("Failed to load Position Table items."));
    // Reload runs even after the failure warning, so the list shows whatever was loaded.
    Reload();
}

void CViewPosTable::ShowDrive()
{
    RefreshList();
}

void CViewPosTable::RefreshList()
{
    // The timer is stopped while the list is rebuilt and restarted at the end, so OnFollowTimer
    // never sees a half-refreshed model. Drive() is dereferenced without a check, so a drive must
    // be attached before this is called.
    m_followTimer.stop();
    CBoardInterface* drive = Drive();
    ApplyControlState(true);
    ShowCheckInposColumn();
    m_model->Refresh(*drive);
    ui->radioSingleStep->setChecked(drive->IsSingleStepMode());
    ui->radioNormal->setChecked(!drive->IsSingleStepMode());
    UpdateActions();
    m_followTimer.start();
}

void CViewPosTable::ShowCheckInposColumn()
{
    // Dereferences Drive() too; RefreshList calls this only with a drive attached.
    const bool servo = IsServoType(Drive()->GetModelCode());
    if (!servo) {
        ui->listPosTable->setColumnHidden(kColCheckInpos, true);
        return;
    }
    // A column the user sized keeps its width.
    if (ui->listPosTable->isColumnHidden(kColCheckInpos))
        ui->listPosTable->setColumnHidden(kColCheckInpos, false);
    // A width of 0 would leave the column shown but invisible, so it gets a fitted width instead.
    if (ui->listPosTable->columnWidth(kColCheckInpos) == 0)
        ui->listPosTable->setColumnWidth(kColCheckInpos, FittedWidth(*ui->listPosTable, kColCheckInpos));
}

void CViewPosTable::OnItemWritten(std::uint8_t slave, std::uint32_t item)
{
    // The notification names only a slave, so writes for any other slave number are ignored.
    if (CBoardInterface* drive = Drive(); drive && drive->GetSlaveNo() == slave)
        m_model->RefreshRow(*drive, item);
}

void CViewPosTable::OnFollowItem(std::uint32_t portSlave, std::uint32_t item)
{
    // portSlave packs a port and a slave. Only an existing item of this view's own drive, on the
    // same port, is followed.
    if (!Port() || PortOfPair(portSlave) != PortNo())
        return;
    CBoardInterface* drive = Port()->GetDrive(SlaveOfPair(portSlave));
    if (!drive || drive != Drive() || item >= drive->GetPosTableCount() || !drive->GetPosTableItem(item))
        return;
    FollowItem(item);
}

void CViewPosTable::FollowItem(std::uint32_t item)
{
    SelectRow(item);
    ui->listPosTable->scrollTo(m_model->index(static_cast<int>(item), 0), QAbstractItemView::EnsureVisible);
    // An open editor loads the followed item, so it always edits what the list has selected.
    if (m_editor && m_editor->isVisible())
        if (const PosTableItem* record = Drive()->GetPosTableItem(item))
            m_editor->Load(item, *record);
}

void CViewPosTable::SelectRow(std::uint32_t item)
{
    const QModelIndex index = m_model->index(static_cast<int>(item), 0);
    // Setting the current index fires currentRowChanged, which also sets m_selected. The
    // assignment after it covers rows that handler skips.
    ui->listPosTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
    m_selected = item;
}

void CViewPosTable::OnFollowTimer()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    ApplyControlState(false);
    // While the table runs, the selection follows the drive's current item whenever it differs.
    // Once stopped, it follows only a newly pending single step; m_followed keeps it from pulling
    // the user back to the same item on every tick.
    const std::uint32_t current = drive->GetCurrentItem();
    if (drive->IsTableRunning()) {
        if (m_selected != current && current < drive->GetPosTableCount()) {
            FollowItem(current);
            m_followed = current;
        }
    } else if (m_followed != current && drive->IsSingleStepPending() && current < drive->GetPosTableCount()) {
        FollowItem(current);
        m_followed = current;
    }
}

bool CViewPosTable::HasSelectedItem() const
{
    return Drive() && m_selected < Drive()->GetPosTableCount() && ui->listPosTable->selectionModel()->hasSelection();
}

void CViewPosTable::ApplyControlState(bool force)
{
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    // A velocity move the status does not show yet leaves the table's buttons as they are.
    MotionState motion = MotionStateOf(*drive);
    if (motion == MotionState::VelocitySent)
        motion = MotionState::Idle;
    const XControlState state{motion, ui->listPosTable->selectionModel()->hasSelection(), drive->IsSingleStepPending()};
    // Unforced calls stop here when motion, selection and pending step are unchanged, so timer
    // ticks do not touch the widgets.
    if (!force && m_controlState == state)
        return;
    const bool running = motion == MotionState::TableRunning;
    if (running) {
        ui->btnRun->setText(tr("Stop"));
        ui->btnRun->setEnabled(true);
    } else {
        // Without a running table, the button reads Next when a single step waits, otherwise Run,
        // and it needs a selected row.
        ui->btnRun->setText(state.stepPending ? tr("Next") : tr("Run"));
        ui->btnRun->setEnabled(state.selection);
    }
    ui->radioNormal->setEnabled(!running);
    ui->radioSingleStep->setEnabled(!running);
    const std::uint8_t slave = drive->GetSlaveNo();
    // A slave arrow is enabled only when the port has another slave in that direction; getting the
    // same slave back means there is none.
    ui->slaveSelector->SetStepEnabled(Port()->PrevSlave(slave) != slave, Port()->NextSlave(slave) != slave);
    const bool idle = motion == MotionState::Idle;
    // Teaching, refresh, and the ROM and file buttons need an idle motor.
    for (QPushButton* b :
         {ui->btnTeaching, ui->btnRefresh, ui->btnLoadRom, ui->btnSaveRom, ui->btnLoadFile, ui->btnSaveFile})
        b->setEnabled(idle);
    m_controlState = state;
}

bool CViewPosTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->listPosTable && event->type() == QEvent::KeyPress) {
        // A key in the list ends a pending single step, as a click does.
        if (CBoardInterface* drive = Drive())
            drive->ForgetPendingStep();
        // The key has not yet moved the selection, so this records the row selected before the key
        // acts.
        const QModelIndexList rows = ui->listPosTable->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            m_selected = static_cast<std::uint32_t>(rows.first().row());
    }
    return CDriveView::eventFilter(watched, event);
}

void CViewPosTable::OnRowClicked(int row)
{
    CBoardInterface* drive = Drive();
    if (!drive || row < 0 || std::uint32_t(row) >= drive->GetPosTableCount())
        return;
    m_selected = static_cast<std::uint32_t>(row);
    // A click ends a pending single step, so the next Run starts afresh from the clicked row.
    drive->ForgetPendingStep();
    ApplyControlState(true);
}

void CViewPosTable::OnModeChosen(bool singleStep)
{
    CBoardInterface* drive = Drive();
    // The mode cannot change while a table runs; ApplyControlState also disables the radio buttons
    // then.
    if (!drive || drive->IsTableRunning())
        return;
    drive->SetSingleStepMode(singleStep);
    ApplyControlState(true);
}

void CViewPosTable::OnRun()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    // The same button stops a running table.
    if (drive->IsTableRunning()) {
        drive->MoveStop(false);
        return;
    }
    if (MotionStateOf(*drive) != MotionState::Idle) {
        TellUser(this, QMessageBox::Warning, tr("Run Error"),
             tr("The motor is busy now. You can run it after stopping the motor."));
        return;
    }
    if (m_selected >= drive->GetPosTableCount())
        return;
    // m_followed starts at the run's first item, so the follow timer does not reselect it.
    m_followed = m_selected;
    if (ui->radioSingleStep->isChecked())
        drive->PosTableRunOneItem(drive->IsSingleStepPending() ? 1 : 0, m_selected);
    else
        drive->PosTableRunItem(m_selected);
    ApplyControlState(true);
}

void CViewPosTable::OpenEditor(std::uint32_t item)
{
    CBoardInterface* drive = Drive();
    // Editing is refused while a table runs.
    if (!Port() || !drive || item >= drive->GetPosTableCount() || drive->IsTableRunning())
        return;
    const PosTableItem* record = drive->GetPosTableItem(item);
    if (!record)
        return;
    // One editor is created on first use, parented to the view and reused afterwards. It is shown
    // modeless, so the list stays usable beside it.
    if (!m_editor) {
        m_editor = new CDlgPosTableItem(this);
        m_editor->SetNavigator([this](std::uint32_t portSlave, std::uint32_t target) { OnFollowItem(portSlave, target); });
        m_editor->SetWritten([this](std::uint32_t item) { ShowWrittenItem(item); });
    }
    m_editor->Load(item, *record);
    m_editor->show();
    m_editor->raise();
}

void CViewPosTable::OnEditItem()
{
    if (HasSelectedItem())
        OpenEditor(m_selected);
}

void CViewPosTable::UpdateActions()
{
    const bool selected = HasSelectedItem();
    for (QAction* a : {ui->actEditItem, ui->actClearItem, ui->actCutItem, ui->actCopyItem, ui->actRunSelected})
        a->setEnabled(selected);
    ui->actPasteItem->setEnabled(m_clipMode != ClipMode::None);
}

void CViewPosTable::ShowContextMenu(const QPoint& pos)
{
    CBoardInterface* drive = Drive();
    if (!drive || drive->IsTableRunning())
        return;
    UpdateActions();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PosTablePopup"));
    menu.addActions({ui->actEditItem, ui->actClearItem, ui->actClearAll});
    menu.addSeparator();
    menu.addActions({ui->actCutItem, ui->actCopyItem, ui->actPasteItem});
    menu.addSeparator();
    menu.addAction(ui->actRunSelected);
    // The nested scope lasts exactly as long as menu.exec runs its own event loop.
    CModalRuns::CScope nested;
    menu.exec(ui->listPosTable->viewport()->mapToGlobal(pos));
}

void CViewPosTable::WriteItem(std::uint32_t item, const PosTableItem& record)
{
    // Only a successful write refreshes the row.
    if (Drive()->PosTableWriteItem(item, record, true))
        ShowWrittenItem(item);
}

void CViewPosTable::ShowWrittenItem(std::uint32_t item)
{
    // The item-written notification does the same where a main window relays it.
    if (CBoardInterface* drive = Drive())
        m_model->RefreshRow(*drive, item);
}

void CViewPosTable::OnClearItem()
{
    if (!HasSelectedItem())
        return;
    const PosTableItem* record = Drive()->GetPosTableItem(m_selected);
    if (!record)
        return;
    // The cleared copy starts from the current item; MarkEmpty decides which fields make it empty.
    PosTableItem cleared = *record;
    cleared.MarkEmpty();
    WriteItem(m_selected, cleared);
}

void CViewPosTable::OnCopyItem()
{
    if (!HasSelectedItem())
        return;
    const PosTableItem* record = Drive()->GetPosTableItem(m_selected);
    if (!record || record->IsEmpty())
        return;
    m_clipItem = m_selected;
    m_clipMode = ClipMode::Copy;
    UpdateActions();
}

void CViewPosTable::OnCutItem()
{
    OnCopyItem();
    // Cut is marked only when the copy succeeded for this same item. Cutting an empty item leaves
    // any earlier clipboard state as it was.
    if (m_clipMode == ClipMode::Copy && m_clipItem == m_selected)
        m_clipMode = ClipMode::Cut;
    UpdateActions();
}

void CViewPosTable::OnPasteItem()
{
    CBoardInterface* drive = Drive();
    if (m_clipMode == ClipMode::None || !HasSelectedItem())
        return;
    // The source is read from the drive at paste time, not at copy time, so changes made to it in
    // between are pasted too.
    const PosTableItem* source = drive->GetPosTableItem(m_clipItem);
    if (!source)
        return;
    const PosTableItem values = *source;
    if (m_clipMode == ClipMode::Copy) {
        WriteItem(m_selected, values);
        return;
    }
    // A cut pasted onto its own item writes nothing but still ends the cut. Otherwise the target
    // is written before the source is emptied, so the values are never left only on the emptied
    // item.
    if (m_selected != m_clipItem) {
        WriteItem(m_selected, values);
        PosTableItem emptied = values;
        emptied.MarkEmpty();
        WriteItem(m_clipItem, emptied);
    }
    m_clipMode = ClipMode::None;
    m_clipItem = kNoItem;
    UpdateActions();
}

void CViewPosTable::OnRunSelected()
{
    CBoardInterface* drive = Drive();
    if (!HasSelectedItem())
        return;
    const PosTableItem* record = drive->GetPosTableItem(m_selected);
    // Unlike OnRun, this ignores single-step mode and refuses empty items.
    if (!record || record->IsEmpty() || MotionStateOf(*drive) != MotionState::Idle)
        return;
    drive->PosTableRunItem(m_selected);
}

void CViewPosTable::OnClearAll()
{
    if (!Port() || !Drive())
        return;
    if (!AskYesNo(this, tr("Clear Position Table Data"), tr("Do you want to clear all position table data?")))
        return;
    // Drive() is read again after the question, because the message box runs an event loop during
    // which the drive may go.
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    const std::uint32_t count = drive->GetPosTableCount();
    bool failed = false;
    {
        CProgressDlg progress(CProgressDlg::kCaptionLoading);
        progress.Open(this);
        progress.SetText(tr("Clearing Position Table data...").toLocal8Bit().toStdString());
        progress.SetBarRange(0, static_cast<int>(count));
        for (std::uint32_t item = 0; item < count; ++item) {
            progress.SetBarPosition(static_cast<int>(item));
            // The drive may go while the progress window lets events through.
            if (progress.IsCancelled() || Drive() != drive)
                break;
            const PosTableItem* record = drive->GetPosTableItem(item);
            // Items already empty are skipped, so only occupied items cost a write. The first
            // failed write stops the loop.
            if (!record || record->IsEmpty())
                continue;
            PosTableItem cleared = *record;
            cleared.MarkEmpty();
            if (!drive->PosTableWriteItem(item, cleared, false)) {
                failed = true;
                break;
            }
        }
        if (failed)
            TellUser(this, QMessageBox::Warning, QApplication::applicationName(),
                 tr("A error is occured while writing position table data."));
    }
    Reload();
}

void CViewPosTable::OnRefreshButton()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    // The button stays disabled while the reads and the reload run.
    ui->btnRefresh->setEnabled(false);
    const std::uint32_t count = drive->GetPosTableCount();
    for (std::uint32_t item = 0; item < count; ++item) {
        const PosTableItem* record = drive->GetPosTableItem(item);
        // Only non-empty items are read again from the drive.
        if (record && !record->IsEmpty())
            drive->ReadPosTableItem(item);
    }
    Reload();
    ui->btnRefresh->setEnabled(true);
}

void CViewPosTable::OnTeaching()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const std::uint32_t count = drive->GetPosTableCount();
    std::uint32_t item = m_selected;
    const PosTableItem* record = item < count ? drive->GetPosTableItem(item) : nullptr;
    // When the selected item is not an absolute-position command, the first teachable item in
    // table order is used instead; kNoItem stays only when there is none.
    if (!record || !IsTeachable(record->command)) {
        item = kNoItem;
        for (std::uint32_t i = 0; i < count; ++i) {
            const PosTableItem* r = drive->GetPosTableItem(i);
            if (r && IsTeachable(r->command)) {
                item = i;
                break;
            }
        }
    }
    if (item == kNoItem) {
        TellUser(this, QMessageBox::Warning, tr("Error"),
             tr("There were no absolute position command items which teaching function could be applied."));
        return;
    }
    CDlgTeaching dialog(drive->GetModelCode(), this);
    // The dialog lives on this method's stack while CModalRuns::Exec runs it; TeachingDialog()
    // exposes it during that time.
    m_teachingDlg = &dialog;
    dialog.SetNavigator([this](std::uint32_t portSlave, std::uint32_t target) { OnFollowItem(portSlave, target); });
    dialog.SetWritten([this](std::uint32_t written) { ShowWrittenItem(written); });
    // SetTarget comes last, after the callbacks are in place, and before the dialog is shown, as
    // the dialog requires.
    dialog.SetTarget(PortNo(), drive->GetSlaveNo(), item);
    CModalRuns::Exec(dialog);
}

} // namespace tavo
