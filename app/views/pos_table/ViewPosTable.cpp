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

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

namespace {

constexpr int kRowHeight = 18;

// The column's own width, or more where the font needs it: no header and no
// value is cut off.
int FittedWidth(const QTableView& list, int column)
{
    const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const int value = list.fontMetrics().horizontalAdvance(QString::fromLatin1(PosColumnInfo(column).widest)) + margin;
    return std::max({PosColumnInfo(column).width, list.horizontalHeader()->sectionSizeHint(column), value});
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

CViewPosTable::CViewPosTable(QWidget* parent) : CDriveView(WindowKind::PosTable, parent)
{
    setObjectName(QStringLiteral("CViewPosTable"));
    BuildForm();
    m_followTimer.setInterval(kFollowPeriodMs);
    connect(&m_followTimer, &QTimer::timeout, this, &CViewPosTable::OnFollowTimer);
    UseKit(m_selector, m_close);
    UpdateActions();
}

CViewPosTable::~CViewPosTable()
{
    DetachDrive();
}

void CViewPosTable::BuildForm()
{
    auto* grid = new QGridLayout(this);

    auto* tableBox = new QGroupBox(tr("Position Table"), this);
    tableBox->setObjectName(QStringLiteral("groupPosTable"));
    auto* tableLayout = new QVBoxLayout(tableBox);
    m_list = new QTableView(tableBox);
    m_list->setObjectName(QStringLiteral("listPosTable"));
    m_model = new CPosTableModel(this);
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_list->horizontalHeader()->setSectionsClickable(false);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setMinimumSectionSize(0);
    for (int c = 0; c < kPosColumnCount; ++c)
        m_list->setColumnWidth(c, FittedWidth(*m_list, c));
    m_list->installEventFilter(this);
    tableLayout->addWidget(m_list);
    grid->addWidget(tableBox, 0, 0, 3, 1);

    auto* slaveBox = new QGroupBox(this);
    slaveBox->setObjectName(QStringLiteral("groupSlave"));
    auto* slaveLayout = new QVBoxLayout(slaveBox);
    m_selector = new CSlaveSelector(slaveBox);
    m_selector->setObjectName(QStringLiteral("slaveSelector"));
    slaveLayout->addWidget(m_selector);
    grid->addWidget(slaveBox, 0, 1);

    auto* modeBox = new QGroupBox(tr("Mode"), this);
    modeBox->setObjectName(QStringLiteral("groupMode"));
    auto* modeLayout = new QVBoxLayout(modeBox);
    m_normal = new QRadioButton(tr("Normal"), modeBox);
    m_normal->setObjectName(QStringLiteral("radioNormal"));
    m_singleStep = new QRadioButton(tr("Single Step"), modeBox);
    m_singleStep->setObjectName(QStringLiteral("radioSingleStep"));
    m_run = Button(modeBox, "btnRun", tr("Run"));
    modeLayout->addWidget(m_normal);
    modeLayout->addWidget(m_singleStep);
    modeLayout->addWidget(m_run);
    grid->addWidget(modeBox, 1, 1, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    m_teaching = Button(this, "btnTeaching", tr("Teaching"));
    m_refresh = Button(this, "btnRefresh", tr("Refresh"));
    side->addStretch();
    side->addWidget(m_teaching);
    side->addWidget(m_refresh);
    grid->addLayout(side, 2, 1);

    auto* bottom = new QHBoxLayout;
    m_loadRom = Button(this, "btnLoadRom", tr("Load ROM"));
    m_saveRom = Button(this, "btnSaveRom", tr("Save to ROM"));
    m_loadFile = Button(this, "btnLoadFile", tr("Load File"));
    m_saveFile = Button(this, "btnSaveFile", tr("Save to File"));
    m_close = Button(this, "btnClose", tr("Close"));
    for (QPushButton* b : {m_loadRom, m_saveRom, m_loadFile, m_saveFile})
        bottom->addWidget(b);
    bottom->addStretch();
    grid->addLayout(bottom, 3, 0);
    grid->addWidget(m_close, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);
    // The list takes the room; the controls beside it keep their size.
    constexpr int kSideWidth = 230;
    for (QWidget* w : std::initializer_list<QWidget*>{slaveBox, modeBox, m_teaching, m_refresh, m_close})
        w->setFixedWidth(kSideWidth);
    m_normal->setChecked(true);

    // The context menu's commands; Ctrl+X, C and V reach them without the menu.
    auto action = [this](const char* name, const QString& text, void (CViewPosTable::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_actEdit = action("actEditItem", tr("&Edit Item"), &CViewPosTable::OnEditItem);
    m_actClear = action("actClearItem", tr("&Clear Item"), &CViewPosTable::OnClearItem);
    m_actClearAll = action("actClearAll", tr("Clear &All Items"), &CViewPosTable::OnClearAll);
    m_actCut = action("actCutItem", tr("Cut Item\tCtrl-X"), &CViewPosTable::OnCutItem);
    m_actCopy = action("actCopyItem", tr("Copy Item\tCtrl-C"), &CViewPosTable::OnCopyItem);
    m_actPaste = action("actPasteItem", tr("Paste Item\tCtrl-V"), &CViewPosTable::OnPasteItem);
    m_actRunSelected = action("actRunSelected", tr("&Run Selected Item"), &CViewPosTable::OnRunSelected);
    m_actCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    m_actCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_actPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    for (QAction* a : {m_actCut, m_actCopy, m_actPaste}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }

    connect(m_run, &QPushButton::clicked, this, &CViewPosTable::OnRun);
    connect(m_teaching, &QPushButton::clicked, this, &CViewPosTable::OnTeaching);
    connect(m_refresh, &QPushButton::clicked, this, &CViewPosTable::OnRefreshButton);
    connect(m_loadRom, &QPushButton::clicked, this, &CViewPosTable::OnLoadRom);
    connect(m_saveRom, &QPushButton::clicked, this, &CViewPosTable::OnSaveRom);
    connect(m_loadFile, &QPushButton::clicked, this, &CViewPosTable::OnLoadFile);
    connect(m_saveFile, &QPushButton::clicked, this, &CViewPosTable::OnSaveFile);
    connect(m_normal, &QRadioButton::clicked, this, [this] { OnModeChosen(false); });
    connect(m_singleStep, &QRadioButton::clicked, this, [this] { OnModeChosen(true); });
    connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& index) { OnRowClicked(index.row()); });
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OpenEditor(static_cast<std::uint32_t>(index.row()));
    });
    connect(m_list, &QTableView::customContextMenuRequested, this, &CViewPosTable::ShowContextMenu);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && Drive() && std::uint32_t(current.row()) < Drive()->GetPosTableCount())
                    m_selected = static_cast<std::uint32_t>(current.row());
            });
    // The selection changes after the current row.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CViewPosTable::UpdateActions);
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
    Reload();
}

void CViewPosTable::ShowDrive()
{
    RefreshList();
}

void CViewPosTable::RefreshList()
{
    m_followTimer.stop();
    CBoardInterface* drive = Drive();
    ApplyControlState(true);
    ShowCheckInposColumn();
    m_model->Refresh(*drive);
    m_singleStep->setChecked(drive->IsSingleStepMode());
    m_normal->setChecked(!drive->IsSingleStepMode());
    UpdateActions();
    m_followTimer.start();
}

void CViewPosTable::ShowCheckInposColumn()
{
    const bool servo = IsServoType(Drive()->GetModelCode());
    if (!servo) {
        m_list->setColumnHidden(kColCheckInpos, true);
        return;
    }
    // A column the user sized keeps its width.
    if (m_list->isColumnHidden(kColCheckInpos))
        m_list->setColumnHidden(kColCheckInpos, false);
    if (m_list->columnWidth(kColCheckInpos) == 0)
        m_list->setColumnWidth(kColCheckInpos, FittedWidth(*m_list, kColCheckInpos));
}

void CViewPosTable::OnItemWritten(std::uint8_t slave, std::uint32_t item)
{
    if (CBoardInterface* drive = Drive(); drive && drive->GetSlaveNo() == slave)
        m_model->RefreshRow(*drive, item);
}

void CViewPosTable::OnFollowItem(std::uint32_t portSlave, std::uint32_t item)
{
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
    m_list->scrollTo(m_model->index(static_cast<int>(item), 0), QAbstractItemView::EnsureVisible);
    if (m_editor && m_editor->isVisible())
        if (const PosTableItem* record = Drive()->GetPosTableItem(item))
            m_editor->Load(item, *record);
}

void CViewPosTable::SelectRow(std::uint32_t item)
{
    const QModelIndex index = m_model->index(static_cast<int>(item), 0);
    m_list->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_selected = item;
}

void CViewPosTable::OnFollowTimer()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    ApplyControlState(false);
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
    return Drive() && m_selected < Drive()->GetPosTableCount() && m_list->selectionModel()->hasSelection();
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
    const XControlState state{motion, m_list->selectionModel()->hasSelection(), drive->IsSingleStepPending()};
    if (!force && m_controlState == state)
        return;
    const bool running = motion == MotionState::TableRunning;
    if (running) {
        m_run->setText(tr("Stop"));
        m_run->setEnabled(true);
    } else {
        m_run->setText(state.stepPending ? tr("Next") : tr("Run"));
        m_run->setEnabled(state.selection);
    }
    m_normal->setEnabled(!running);
    m_singleStep->setEnabled(!running);
    const std::uint8_t slave = drive->GetSlaveNo();
    m_selector->SetStepEnabled(Port()->PrevSlave(slave) != slave, Port()->NextSlave(slave) != slave);
    const bool idle = motion == MotionState::Idle;
    for (QPushButton* b : {m_teaching, m_refresh, m_loadRom, m_saveRom, m_loadFile, m_saveFile})
        b->setEnabled(idle);
    m_controlState = state;
}

bool CViewPosTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        // A key in the list ends a pending single step, as a click does.
        if (CBoardInterface* drive = Drive())
            drive->ForgetPendingStep();
        const QModelIndexList rows = m_list->selectionModel()->selectedRows();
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
    drive->ForgetPendingStep();
    ApplyControlState(true);
}

void CViewPosTable::OnModeChosen(bool singleStep)
{
    CBoardInterface* drive = Drive();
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
    m_followed = m_selected;
    if (m_singleStep->isChecked())
        drive->PosTableRunOneItem(drive->IsSingleStepPending() ? 1 : 0, m_selected);
    else
        drive->PosTableRunItem(m_selected);
    ApplyControlState(true);
}

void CViewPosTable::OpenEditor(std::uint32_t item)
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive || item >= drive->GetPosTableCount() || drive->IsTableRunning())
        return;
    const PosTableItem* record = drive->GetPosTableItem(item);
    if (!record)
        return;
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
    for (QAction* a : {m_actEdit, m_actClear, m_actCut, m_actCopy, m_actRunSelected})
        a->setEnabled(selected);
    m_actPaste->setEnabled(m_clipMode != ClipMode::None);
}

void CViewPosTable::ShowContextMenu(const QPoint& pos)
{
    CBoardInterface* drive = Drive();
    if (!drive || drive->IsTableRunning())
        return;
    UpdateActions();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PosTablePopup"));
    menu.addActions({m_actEdit, m_actClear, m_actClearAll});
    menu.addSeparator();
    menu.addActions({m_actCut, m_actCopy, m_actPaste});
    menu.addSeparator();
    menu.addAction(m_actRunSelected);
    CModalRuns::CScope nested;
    menu.exec(m_list->viewport()->mapToGlobal(pos));
}

void CViewPosTable::WriteItem(std::uint32_t item, const PosTableItem& record)
{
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
    if (m_clipMode == ClipMode::Copy && m_clipItem == m_selected)
        m_clipMode = ClipMode::Cut;
    UpdateActions();
}

void CViewPosTable::OnPasteItem()
{
    CBoardInterface* drive = Drive();
    if (m_clipMode == ClipMode::None || !HasSelectedItem())
        return;
    const PosTableItem* source = drive->GetPosTableItem(m_clipItem);
    if (!source)
        return;
    const PosTableItem values = *source;
    if (m_clipMode == ClipMode::Copy) {
        WriteItem(m_selected, values);
        return;
    }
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
    m_refresh->setEnabled(false);
    const std::uint32_t count = drive->GetPosTableCount();
    for (std::uint32_t item = 0; item < count; ++item) {
        const PosTableItem* record = drive->GetPosTableItem(item);
        if (record && !record->IsEmpty())
            drive->ReadPosTableItem(item);
    }
    Reload();
    m_refresh->setEnabled(true);
}

void CViewPosTable::OnTeaching()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const std::uint32_t count = drive->GetPosTableCount();
    std::uint32_t item = m_selected;
    const PosTableItem* record = item < count ? drive->GetPosTableItem(item) : nullptr;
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
    m_teachingDlg = &dialog;
    dialog.SetNavigator([this](std::uint32_t portSlave, std::uint32_t target) { OnFollowItem(portSlave, target); });
    dialog.SetWritten([this](std::uint32_t written) { ShowWrittenItem(written); });
    dialog.SetTarget(PortNo(), drive->GetSlaveNo(), item);
    CModalRuns::Exec(dialog);
}

} // namespace tavo
