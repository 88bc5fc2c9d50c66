/*
 * Edits the drive's I/O assignment map. Each side gets one row per pin: a name label, a list of
 * logics and a level button. FillLists fills the lists once per model code, and ShowPin selects
 * each row's entry from the cached map. A user choice is written to the drive at once. When the
 * logic is held by another pin, the user is asked, and that pin is first cleared by a nested
 * ChooseLogic. Map and logic notifications redraw single rows under CUpdating, during which
 * ChooseLogic and OnLevelClicked do nothing. While the map is being loaded, IsMapBusy holds off
 * both drawing and edits.
 */
#include "app/views/io_setting/ViewIOSetting.h"

#include "app/kit/ProgressDlg.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/SlaveSelector.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"
#include "platform/Profile.h"
#include "protocol/MainWindowLink.h"
#include "ui_ViewIOSetting.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace tavo {

namespace {

constexpr const char* kInputPinNames[CViewIOSetting::kMaxInputPins] = {
    "LIMIT +", "LIMIT -", "ORIGIN", "INPUT 1", "INPUT 2", "INPUT 3",
    "INPUT 4", "INPUT 5", "INPUT 6", "INPUT 7", "INPUT 8", "INPUT 9"};
constexpr const char* kOutputPinNames[CViewIOSetting::kMaxOutputPins] = {
    "COMP", "OUTPUT 1", "OUTPUT 2", "OUTPUT 3", "OUTPUT 4", "OUTPUT 5", "OUTPUT 6", "OUTPUT 7", "OUTPUT 8", "OUTPUT 9"};
constexpr int kListWidth = 150;
constexpr int kLevelWidth = 100;
constexpr int kNameWidth = 104; // "COMPARE OUT" and the longest upper-case fixed names

QFont GroupFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

} // namespace

CViewIOSetting::CViewIOSetting(QWidget* parent)
    : CDriveView(WindowKind::IOSetting, parent), ui(std::make_unique<Ui::CViewIOSetting>())
{
    ui->setupUi(this);
    // The rows are built before the font loop below, so that findChildren also finds their widgets
    // and gives them the normal font.
    BuildRows(false, ui->gridInput);
    BuildRows(true, ui->gridOutput);
    // The titles in the large font, their contents in the form's.
    // Every part of the font named, so that nothing of the title's is inherited.
    QFont normal(font().family());
    normal.setPointSizeF(font().pointSizeF());
    normal.setBold(false);
    for (QWidget* group : {static_cast<QWidget*>(ui->groupInput), static_cast<QWidget*>(ui->groupOutput)}) {
        group->setFont(GroupFont());
        for (QWidget* child : group->findChildren<QWidget*>())
            child->setFont(normal);
    }
    connect(ui->btnDefault, &QPushButton::clicked, this, &CViewIOSetting::OnSetDefault);
    connect(ui->btnLoadRom, &QPushButton::clicked, this, &CViewIOSetting::OnLoadRom);
    connect(ui->btnSaveRom, &QPushButton::clicked, this, &CViewIOSetting::OnSaveRom);
    connect(ui->btnLoadFile, &QPushButton::clicked, this, &CViewIOSetting::OnLoadFile);
    connect(ui->btnSaveFile, &QPushButton::clicked, this, &CViewIOSetting::OnSaveFile);
    // Buttons are connected before this call; every other control is wired in BuildRows.
    UseKit(ui->slaveSelector, ui->btnClose);
}

CViewIOSetting::~CViewIOSetting() = default;

void CViewIOSetting::BuildRows(bool output, QGridLayout* grid)
{
    const int count = output ? kMaxOutputPins : kMaxInputPins;
    const char* prefix = output ? "Out" : "In";
    // Object names are prefix plus pin, e.g. the level button of output pin 2 is "btnLevelOut2".
    for (int k = 0; k < count; ++k) {
        XPinRow& row = Row(output, k);
        QWidget* parent = grid->parentWidget();
        row.name = new QLabel(QString::fromLatin1(output ? kOutputPinNames[k] : kInputPinNames[k]), parent);
        row.name->setObjectName(QStringLiteral("label%1%2").arg(QLatin1String(prefix)).arg(k));
        row.name->setFixedWidth(kNameWidth);
        row.list = new QComboBox(parent);
        row.list->setObjectName(QStringLiteral("combo%1%2").arg(QLatin1String(prefix)).arg(k));
        row.list->setFixedWidth(kListWidth);
        row.list->setMaxVisibleItems(16);
        row.level = new QPushButton(tr("Low Active"), parent);
        row.level->setObjectName(QStringLiteral("btnLevel%1%2").arg(QLatin1String(prefix)).arg(k));
        row.level->setFixedWidth(kLevelWidth);
        grid->addWidget(row.name, k, 0);
        grid->addWidget(row.list, k, 1);
        grid->addWidget(row.level, k, 2);
        // Only the user's choices: the view's own selections are not activations.
        connect(row.list, &QComboBox::activated, this, [this, output, k](int index) { ChooseLogic(output, k, index); });
        connect(row.level, &QPushButton::clicked, this, [this, output, k] { OnLevelClicked(output, k); });
    }
}

CViewIOSetting::XPinRow& CViewIOSetting::Row(bool output, int pin)
{
    // Unchecked: callers pass a pin below the side's row count; FindRow is the checked form.
    return output ? m_outRows[pin] : m_inRows[pin];
}

const CViewIOSetting::XPinRow* CViewIOSetting::FindRow(bool output, int pin) const
{
    // Out-of-range pins give nullptr, so the public accessors below return nullptr instead of
    // reading past the arrays.
    if (pin < 0 || pin >= (output ? kMaxOutputPins : kMaxInputPins))
        return nullptr;
    return output ? &m_outRows[pin] : &m_inRows[pin];
}

QLabel* CViewIOSetting::PinName(bool output, int pin) const
{
    const XPinRow* row = FindRow(output, pin);
    return row ? row->name : nullptr;
}

QComboBox* CViewIOSetting::LogicList(bool output, int pin) const
{
    const XPinRow* row = FindRow(output, pin);
    return row ? row->list : nullptr;
}

QPushButton* CViewIOSetting::LevelButton(bool output, int pin) const
{
    const XPinRow* row = FindRow(output, pin);
    return row ? row->level : nullptr;
}

QString CViewIOSetting::LoadProgressText() const
{
    return tr("Reading Parameter");
}

int CViewIOSetting::PinCount(bool output) const
{
    const CIOInfo& io = Drive()->GetIOInfo();
    const int pins = output ? io.GetOutputPinCount() : io.GetInputPinCount();
    // Capped at the row count: a drive reporting 16 inputs shows only 12 rows.
    return std::min(pins, output ? int(kMaxOutputPins) : int(kMaxInputPins));
}

int CViewIOSetting::LogicCount(bool output) const
{
    const CIOInfo& io = Drive()->GetIOInfo();
    return output ? io.GetOutputLogicCount() : io.GetInputLogicCount();
}

int CViewIOSetting::FixedCount(bool output) const
{
    const CIOInfo& io = Drive()->GetIOInfo();
    return output ? io.GetFixedOutputPinCount() : io.GetFixedInputPinCount();
}

const IOLogicEntry* CViewIOSetting::RecordOfPin(bool output, int pin) const
{
    const CIOInfo& io = Drive()->GetIOInfo();
    return output ? io.GetOutputRecordOfPin(pin) : io.GetInputRecordOfPin(pin);
}

const IOLogicEntry* CViewIOSetting::LogicRecord(bool output, unsigned logic) const
{
    const CIOInfo& io = Drive()->GetIOInfo();
    return output ? io.GetOutputLogicRecord(logic) : io.GetInputLogicRecord(logic);
}

unsigned CViewIOSetting::LogicOfIndex(bool output, int pin, int index) const
{
    // The fixed pins' lists hold every logic; the others those after the fixed ones.
    if (index <= 0)
        return 0;
    // Example with three fixed logics: index 2 on pin 1 is logic 2, on pin 5 it is logic 5.
    return pin < FixedCount(output) ? unsigned(index) : unsigned(index + FixedCount(output));
}

bool CViewIOSetting::IsMapBusy() const
{
    // The worker owns the map while it loads it.
    return Drive()->IsLoadRequested(DriveCache::IOMap);
}

bool CViewIOSetting::Assign(bool output, int pin, unsigned logic)
{
    CBoardInterface& drive = *Drive();
    return output ? drive.AssignOutputLogic(pin, logic) : drive.AssignInputLogic(pin, logic);
}

void CViewIOSetting::FillLists()
{
    CBoardInterface& drive = *Drive();
    // The lists and names are refilled only when the model code differs from the one last listed;
    // m_listedModel is set only after the fill.
    if (drive.GetModelCode() == m_listedModel)
        return;
    const CIOInfo& io = drive.GetIOInfo();
    for (const bool output : {false, true}) {
        const int pins = PinCount(output);
        const int fixed = FixedCount(output);
        const int logics = LogicCount(output);
        const int rows = output ? kMaxOutputPins : kMaxInputPins;
        QStringList all{tr("[NONE]")};
        for (int i = 0; i < logics; ++i) {
            const char* name = output ? io.GetOutputName(i) : io.GetInputName(i);
            // The signal names are the program's: shown in the user's language.
            all << (name ? tr(name) : QString());
        }
        // Example with 20 logics and 3 fixed: all has 21 entries and assignable has 18, "[NONE]"
        // then logics 4 to 20.
        const QStringList assignable = QStringList{all.first()} + all.mid(1 + fixed);
        for (int k = 0; k < rows; ++k) {
            XPinRow& row = Row(output, k);
            if (k < fixed) {
                const char* name = output ? io.GetOutputName(k) : io.GetInputName(k);
                // A fixed pin k is named after logic k + 1, upper-cased.
                row.name->setText(name ? tr(name).toUpper() : QString());
            } else if (k < pins) {
                // Free pins are numbered from 1 after the fixed ones: with 3 fixed inputs, row 3
                // reads "INPUT 1".
                row.name->setText((output ? tr("OUTPUT %1") : tr("INPUT %1")).arg(k - fixed + 1));
            } else {
                // Rows beyond the drive's pins get a bare name; ShowPin disables them.
                row.name->setText(output ? tr("OUTPUT") : tr("INPUT"));
            }
            row.list->clear();
            row.list->addItems(k < fixed ? all : assignable);
        }
    }
    m_listedModel = drive.GetModelCode();
}

void CViewIOSetting::ShowLevel(bool output, int pin, bool enabled, std::uint32_t level)
{
    QPushButton* button = Row(output, pin).level;
    button->setEnabled(enabled);
    button->setText(enabled && level != 0 ? tr("High Active") : tr("Low Active"));
}

void CViewIOSetting::ShowPin(bool output, int pin)
{
    XPinRow& row = Row(output, pin);
    // Rows the drive does not have are disabled as a whole and left unselected.
    if (pin >= PinCount(output)) {
        row.name->setEnabled(false);
        row.list->setEnabled(false);
        row.level->setEnabled(false);
        return;
    }
    const int fixed = FixedCount(output);
    const IOLogicEntry* record = RecordOfPin(output, pin);
    const unsigned logic = record ? record->logicNo : 0;
    if (pin < fixed) {
        // A fixed pin that reads as unwired has nothing to set a level on.
        const bool shown = logic != 0 && logic <= unsigned(fixed);
        // A fixed pin's list holds every logic, so the index is the logic itself. This path never
        // enables the list.
        row.list->setCurrentIndex(shown ? int(logic) : 0);
        ShowLevel(output, pin, shown, shown ? record->level : 0);
        return;
    }
    row.list->setEnabled(true);
    // Only logics after the fixed ones appear in a free pin's list. Example with 3 fixed: logic 7
    // is index 4. Any logic outside that range shows as "[NONE]" with a disabled level button.
    const bool shown = logic > unsigned(fixed) && logic <= unsigned(LogicCount(output));
    row.list->setCurrentIndex(shown ? int(logic) - fixed : 0);
    ShowLevel(output, pin, shown, shown ? record->level : 0);
}

void CViewIOSetting::ShowDrive()
{
    FillLists();
    // While the worker loads the map, the lists are filled but the selections are left as they
    // were.
    if (IsMapBusy())
        return;
    for (const bool output : {false, true})
        for (int k = 0; k < (output ? kMaxOutputPins : kMaxInputPins); ++k)
            ShowPin(output, k);
}

void CViewIOSetting::ControlsEnabled(bool)
{
    // The fixed pins' logic is the drive's.
    for (int k = 0; k < 3; ++k)
        m_inRows[k].list->setEnabled(false);
    m_outRows[0].list->setEnabled(false);
}

bool CViewIOSetting::ChooseLogic(bool output, int pin, int index)
{
    CBoardInterface* drive = Drive();
    // While the view redraws itself, CUpdating makes this a no-op, so ShowPin's own selections
    // never reach the drive.
    if (!Port() || !drive || IsUpdating())
        return false;
    const unsigned logic = LogicOfIndex(output, pin, index);
    // Redraws the pin from the map, so the list drops back to the drive's actual logic after a
    // refusal or a No.
    auto putBack = [&] {
        CUpdating updating(*this);
        ShowPin(output, pin);
    };
    if (!Assign(output, pin, logic)) {
        // Logic 0 has no record, so a failed clear always ends in the plain warning.
        const IOLogicEntry* entry = logic != 0 ? LogicRecord(output, logic) : nullptr;
        // Only a logic held by another pin is worth the question; any other
        // failure was a command the drive object has reported already.
        if (!entry || !entry->wired || entry->pin == unsigned(pin)) {
            TellUser(this, QMessageBox::Warning, QString(), tr("Failed to assign I/O."));
            putBack();
            return false;
        }
        const QString caption = output ? tr("Output Assign") : tr("Input Assign");
        const QString question =
            output ? tr("The logic which you select is already assigned. Do you want to assign the logic? The logic "
                        "value of the Output pin which was assigned it before will be reset.")
                   : tr("The logic which you select is already assigned. Do you want to assign the logic? The logic "
                        "value of the Input pin which was assigned it before will be reset.");
        // Any answer but Yes leaves both pins as they were.
        if (AskUser(this, QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes) {
            putBack();
            return false;
        }
        // The answer took a while: the drive may have gone meanwhile.
        if (!Drive() || !(entry = LogicRecord(output, logic)) || !entry->wired)
            return false;
        // The holder is on the same side, since the record comes from this side's logic table.
        const int holder = static_cast<int>(entry->pin);
        Row(output, holder).list->setCurrentIndex(0);
        // The nested call uses index 0, which maps to logic 0 for any pin and so unassigns the
        // holder. Only then is the chosen logic assigned again. If either step fails, both are
        // reported as one failure.
        if (!ChooseLogic(output, holder, 0) || !Assign(output, pin, logic)) {
            TellUser(this, QMessageBox::Warning, QString(), tr("Failed to assign I/O."));
            putBack();
            return false;
        }
    }
    // A relay handled while the question was open may have shown the old logic.
    CUpdating updating(*this);
    ShowPin(output, pin);
    return true;
}

void CViewIOSetting::OnLevelClicked(bool output, int pin)
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive || IsUpdating() || IsMapBusy())
        return;
    const IOLogicEntry* record = RecordOfPin(output, pin);
    // The level is changed only when the list shows the logic the map holds, so a stale selection
    // or "[NONE]" never toggles anything.
    const unsigned listed = LogicOfIndex(output, pin, Row(output, pin).list->currentIndex());
    if (!record || listed == 0 || record->logicNo != listed)
        return;
    // Toggles the level: any non-zero level becomes 0, and 0 becomes 1.
    const std::uint32_t level = record->level != 0 ? 0 : 1;
    const bool set = output ? drive->SetOutputPinLevel(pin, level) : drive->SetInputPinLevel(pin, level);
    if (!set) {
        TellUser(this, QMessageBox::Warning, QString(), tr("Failed to assign I/O."));
        return;
    }
    // The record is looked up again after the command, because the drive or its map may have
    // changed meanwhile.
    if (Drive() && (record = RecordOfPin(output, pin)))
        ShowLevel(output, pin, true, record->level);
}

void CViewIOSetting::OnIOMapChanged(std::uint8_t slave, std::uint32_t pin)
{
    if (!Drive() || Drive()->GetSlaveNo() != slave || IsLoading())
        return;
    // A whole-map change reloads even without an open port; single-pin updates below need one.
    if (pin == kIOMapAllPins) {
        Reload();
        return;
    }
    if (!Port() || !Port()->IsOpen() || IsMapBusy())
        return;
    // Pins are numbered across both sides, inputs first: with 12 inputs, pin 14 is output 2. The
    // uncapped input count is used here.
    const int inputs = Drive()->GetIOInfo().GetInputPinCount();
    const bool output = int(pin) >= inputs;
    const int k = output ? int(pin) - inputs : int(pin);
    if (k >= PinCount(output))
        return;
    CUpdating updating(*this);
    const IOLogicEntry* record = RecordOfPin(output, k);
    const int fixed = FixedCount(output);
    // A pin with no record shows "[NONE]" with its level disabled; a record in the assignable
    // range is selected by logic minus the fixed count.
    if (!record) {
        Row(output, k).list->setCurrentIndex(0);
        ShowLevel(output, k, false, 0);
    } else if (record->logicNo > unsigned(fixed) && record->logicNo <= unsigned(LogicCount(output))) {
        Row(output, k).list->setCurrentIndex(int(record->logicNo) - fixed);
        ShowLevel(output, k, true, record->level);
    } else if (k >= fixed && record->logicNo == 0) {
        // Unwired elsewhere: shown as the refresh shows it.
        Row(output, k).list->setCurrentIndex(0);
        ShowLevel(output, k, false, 0);
    }
}

void CViewIOSetting::OnIOLogicChanged(std::uint8_t slave, std::uint32_t pin)
{
    if (!Drive() || Drive()->GetSlaveNo() != slave || IsLoading() || !Port() || !Port()->IsOpen() || IsMapBusy())
        return;
    const int inputs = Drive()->GetIOInfo().GetInputPinCount();
    const bool output = int(pin) >= inputs;
    const int k = output ? int(pin) - inputs : int(pin);
    if (k >= PinCount(output))
        return;
    CUpdating updating(*this);
    const IOLogicEntry* record = RecordOfPin(output, k);
    // Only the button text changes; its enabled state is left as ShowPin set it.
    if (record && record->logicNo != 0)
        Row(output, k).level->setText(record->level != 0 ? tr("High Active") : tr("Low Active"));
}

void CViewIOSetting::LoadEnded()
{
    // When a retry of the map load has been started, the reload and notifications wait for its
    // end.
    if (RetryIOMapLoad())
        return;
    Reload();
    // Every other window shows the map read back.
    CBoardInterface* drive = Drive();
    CMainWindowLink* link = GetMainWindowLink();
    if (!drive || !link)
        return;
    // Both notifications carry this drive's slave number: the whole map changed, then a general
    // refresh.
    link->PostNotification(kNotifyIOMapChanged, drive->GetSlaveNo(), kIOMapAllPins);
    link->PostNotification(kNotifyRefresh, drive->GetSlaveNo(), 0);
}

void CViewIOSetting::OnSetDefault()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive || IsMapBusy())
        return;
    const QString caption = tr("Clear to default value");
    // Drive() is checked again because the drive may have gone while the question was open.
    if (!AskYesNo(this, caption, tr("Do you really want to clear I/O LOGIC to default value?")) || !Drive())
        return;
    for (const bool output : {false, true}) {
        const int fixed = FixedCount(output);
        // This walks the drive's own pin count, not the capped row count, so pins without a row
        // are reset too.
        const int pins = output ? drive->GetIOInfo().GetOutputPinCount() : drive->GetIOInfo().GetInputPinCount();
        for (int k = 0; k < pins; ++k) {
            if (k < fixed) {
                // Pin k carries logic k + 1; a refused level is not worth stopping for.
                if (output)
                    drive->SetOutputPinLevel(k, drive->GetFixedOutputDefaultLevel(k));
                else
                    drive->SetInputPinLevel(k, drive->GetFixedInputDefaultLevel(k + 1));
            } else if (!Assign(output, k, 0)) {
                // The first refused clear stops the walk; pins already cleared stay cleared and no
                // reload follows.
                TellUser(this, QMessageBox::Warning, caption, tr("Failed to clear I/O LOGIC to default value."));
                return;
            }
        }
    }
    ReloadFromDrive(DriveCache::IOMap);
}

void CViewIOSetting::OnLoadRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Load I/O map from ROM");
    if (!AskYesNo(this, caption, tr("Do you really want to load saved data?")) || !(drive = Drive()))
        return;
    // On success the map is read back, so the rows show what the drive now holds.
    if (drive->IOAssignMapReadROM())
        ReloadFromDrive(DriveCache::IOMap);
    else
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to load data."));
}

void CViewIOSetting::OnSaveRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Save I/O map to ROM");
    if (!AskYesNo(this, caption, tr("Do you really want to save it?")) || !(drive = Drive()))
        return;
    // SaveAllParameters stores every parameter, the map among them.
    if (drive->SaveAllParameters())
        TellUser(this, QMessageBox::Information, caption, tr("Saving is done."));
    else
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to save data."));
}

CDriveView::XFileFlow CViewIOSetting::FileFlow() const
{
    // Tells the base's file load and save how to handle a map file, with the ".fit" suffix.
    XFileFlow flow;
    flow.filter = QStringLiteral("I/O Map File(*.fit)");
    flow.suffix = QStringLiteral("fit");
    flow.loadCaption = tr("Load I/O map from file");
    flow.saveCaption = tr("Save I/O map to file");
    flow.notThisKind = tr("It is NOT a I/O setting file or not a supported one.\nPlease check it again.");
    flow.progressCaption = CProgressDlg::kCaptionLoadingIOMap;
    flow.load = [](CBoardInterface& d, const std::string& path, CProgInterface* progress) {
        return d.LoadIOMapFromFile(path, progress);
    };
    flow.write = [](const CBoardInterface& d, CProfile& p) { d.WriteIOMapTo(p); };
    // The base refuses a file operation while the worker is loading the map.
    flow.busy = [this] { return IsMapBusy(); };
    return flow;
}

void CViewIOSetting::OnLoadFile()
{
    // Read back what the drive holds now, also after a load that stopped half way.
    if (LoadFromFile(FileFlow()) != FileLoad::NothingSent && Drive())
        ReloadFromDrive(DriveCache::IOMap);
}

void CViewIOSetting::OnSaveFile()
{
    // The map is written through WriteIOMapTo into a profile; nothing is read back afterwards.
    SaveToFile(FileFlow());
}

} // namespace tavo
