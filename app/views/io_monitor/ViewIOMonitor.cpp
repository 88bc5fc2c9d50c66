/*
 * Shows a drive's input and output logic states as a grid of lamps and names for each side, and
 * puts a connector pin label over the lamp of each logic that a pin carries. BuildSide creates
 * every widget once; ShowNames relabels them when the drive's model changes, LayOut moves pin
 * labels onto cells from the I/O map, and a status timer calls ShowStates to repaint only what
 * changed in the input and output words. Clicking a lamp or a user-output pin writes that bit to
 * the drive.
 */
#include "app/views/io_monitor/ViewIOMonitor.h"

#include "app/widgets/ClickLabel.h"
#include "app/widgets/LampButton.h"
#include "app/widgets/SlaveSelector.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "protocol/MainWindowLink.h"
#include "ui_ViewIOMonitor.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include <cstring>

namespace tavo {

namespace {

// Lamps and the pin labels laid over them share this cell size.
constexpr QSize kCellSize(58, 22);
constexpr int kNameWidth = 118;

// The pins' labels as printed beside the connector.
constexpr const char* kInputPinLabels[CViewIOMonitor::kMaxInputPins] = {
    "LMT+", "LMT-", "ORG", "IN 1", "IN 2", "IN 3", "IN 4", "IN 5", "IN 6", "IN 7", "IN 8", "IN 9"};
constexpr const char* kOutputPinLabels[CViewIOMonitor::kMaxOutputPins] = {
    "COMP", "OUT 1", "OUT 2", "OUT 3", "OUT 4", "OUT 5", "OUT 6", "OUT 7", "OUT 8", "OUT 9"};

// Shown until a drive's own names replace them.
// Texts of this window's context (tr), listed with the logic names of every model.
constexpr const char* kDefaultInputNames[32] = {
    "Limit +",   "Limit -",   "Origin",    "Clear Pos", "PT A0",       "PT A1",     "PT A2",
    "PT A3",     "PT A4",     "PT A5",     "PT A6",     "PT A7",       "PT Start",  "Stop",
    "Jog +",     "Jog -",     "Alarm Reset", "Servo On", "Pause",      "Origin Search",
    "Teaching",  "+ Stop",    "- Stop",    "E-Stop",    "JPT IN 0",    "JPT IN 1",  "JPT IN 2",
    "JPT Start", "User IN 0", "User IN 1", "User IN 2", "User IN 3"};
// Indexed by logic number minus one; BuildSide reads them up to maxLogics, which therefore must
// not exceed 32 inputs or 24 outputs.
constexpr const char* kDefaultOutputNames[24] = {
    "Compare Out", "InPosition", "Alarm",      "Moving",     "Acc/Dec",    "ACK",
    "END",         "AlarmBlink", "Org Search OK", "Servo Ready", "+ Stop OUT", "- Stop OUT",
    "PT OUT 0",    "PT OUT 1",   "PT OUT 2",   "User OUT 0", "User OUT 1", "User OUT 2",
    "User OUT 3",  "User OUT 4", "User OUT 5", "User OUT 6", "User OUT 7", "User OUT 8"};

// Mask of one bit; the index must lie in 0..31 for a 32-bit word.
constexpr std::uint32_t Bit(int index)
{
    return 1u << index;
}

} // namespace

CViewIOMonitor::CViewIOMonitor(QWidget* parent)
    : CDriveView(WindowKind::IOMonitor, parent), ui(std::make_unique<Ui::CViewIOMonitor>())
{
    ui->setupUi(this);
    // Both sides are filled in before BuildSide, which reads output, maxLogics and maxPins.
    m_in.output = false;
    m_in.maxLogics = kInputLogicCount;
    m_in.maxPins = kMaxInputPins;
    m_out.output = true;
    m_out.maxLogics = kOutputLogicCount;
    m_out.maxPins = kMaxOutputPins;
    // Inputs wrap into columns of 16 rows, outputs into columns of 12.
    BuildSide(m_in, ui->gridInput, 16);
    BuildSide(m_out, ui->gridOutput, 12);

    m_statusTimer.setInterval(kStatusPeriodMs);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] {
        // Ticks draw nothing while the drive is not live, but the timer keeps running.
        if (IsDriveLive())
            ShowAllStates();
    });
    connect(ui->btnLogicSetting, &QPushButton::clicked, this, &CViewIOMonitor::OnLogicSetting);
    UseKit(ui->slaveSelector, ui->btnClose);
}

CViewIOMonitor::~CViewIOMonitor()
{
    m_statusTimer.stop();
}

// Each logic gets a cell column and a name column: with 16 rows, logic index 20 lands in row 4,
// with its cell in column 2 and its name in column 3.
void CViewIOMonitor::BuildSide(XSide& side, QGridLayout* grid, int rows)
{
    const char* prefix = side.output ? "Out" : "In";
    for (int i = 0; i < side.maxLogics; ++i) {
        // The cell holds the lamp; a wired logic's pin label covers it.
        auto* cell = new QWidget(grid->parentWidget());
        cell->setFixedSize(kCellSize);
        auto* lamp = new CLampButton(cell);
        lamp->setGeometry(cell->rect());
        lamp->setObjectName(QStringLiteral("lamp%1%2").arg(QLatin1String(prefix)).arg(i + 1));
        // Replaced by the logic names of the drive's model once attached.
        auto* name = new QLabel(tr(side.output ? kDefaultOutputNames[i] : kDefaultInputNames[i]), grid->parentWidget());
        name->setObjectName(QStringLiteral("name%1%2").arg(QLatin1String(prefix)).arg(i + 1));
        name->setFixedWidth(kNameWidth);
        const int row = i % rows;
        const int column = (i / rows) * 2;
        grid->addWidget(cell, row, column);
        grid->addWidget(name, row, column + 1);
        side.cells[i] = cell;
        side.lamps[i] = lamp;
        side.names[i] = name;
        // Capturing side by reference holds because m_in and m_out live as long as the view.
        connect(lamp, &CLampButton::clicked, this, [this, &side, i](bool pressed) { OnLampClicked(side, i, pressed); });
    }
    for (int k = 0; k < side.maxPins; ++k) {
        auto* pin = new CClickLabel(QString::fromLatin1(side.output ? kOutputPinLabels[k] : kInputPinLabels[k]),
                                    grid->parentWidget());
        pin->setObjectName(QStringLiteral("pin%1%2").arg(QLatin1String(prefix)).arg(k));
        pin->setAlignment(Qt::AlignCenter);
        pin->setFrameShape(QFrame::Box);
        pin->setAutoFillBackground(true);
        PaintPin(pin, false);
        // Pins start hidden and painted inactive; LayOut shows those that carry a logic, and only
        // output pins react to clicks.
        pin->hide();
        side.pins[k] = pin;
        if (side.output)
            connect(pin, &CClickLabel::Clicked, this, [this, k] { OnOutputPinClicked(k); });
    }
}

CLampButton* CViewIOMonitor::Lamp(bool output, int logicIndex) const
{
    const XSide& side = output ? m_out : m_in;
    // Out-of-range indices give nullptr instead of reading past the arrays.
    return logicIndex >= 0 && logicIndex < side.maxLogics ? side.lamps[logicIndex] : nullptr;
}

QLabel* CViewIOMonitor::LogicName(bool output, int logicIndex) const
{
    const XSide& side = output ? m_out : m_in;
    return logicIndex >= 0 && logicIndex < side.maxLogics ? side.names[logicIndex] : nullptr;
}

CClickLabel* CViewIOMonitor::PinLabel(bool output, int pin) const
{
    const XSide& side = output ? m_out : m_in;
    return pin >= 0 && pin < side.maxPins ? side.pins[pin] : nullptr;
}

int CViewIOMonitor::PinLogicShown(bool output, int pin) const
{
    const XSide& side = output ? m_out : m_in;
    // Out-of-range pins give 0, the same value as a pin that carries no logic.
    return pin >= 0 && pin < side.maxPins ? side.pinLogic[pin] : 0;
}

bool CViewIOMonitor::CanShow() const
{
    return Port() && Drive() && Port()->IsOpen();
}

void CViewIOMonitor::PaintPin(QLabel* label, bool active)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(active ? kActivePinColour : kInactivePinColour));
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

void CViewIOMonitor::ShowDrive()
{
    // The timer is held off while names and layout change, then restarted after a full redraw.
    m_statusTimer.stop();
    ShowNames();
    // The map is the worker's while it loads it.
    if (!Drive()->IsLoadRequested(DriveCache::IOMap)) {
        LayOut(m_in);
        LayOut(m_out);
    }
    ShowAllStates();
    m_statusTimer.start();
}

void CViewIOMonitor::LoadEnded()
{
    if (!RetryIOMapLoad())
        Reload();
}

void CViewIOMonitor::ShowNames()
{
    CBoardInterface& drive = *Drive();
    // Names are cached per model code, so a drive of the model already labelled keeps its labels
    // and skips the loop.
    if (drive.GetModelCode() == m_labelledModel)
        return;
    const CIOInfo& io = drive.GetIOInfo();
    for (XSide* side : {&m_in, &m_out}) {
        const int count = side->output ? io.GetOutputLogicCount() : io.GetInputLogicCount();
        for (int i = 0; i < side->maxLogics; ++i) {
            const char* name = side->output ? io.GetOutputName(i) : io.GetInputName(i);
            // Logics past the model's count, or without a name, are hidden.
            const bool shown = i < count && name;
            side->names[i]->setVisible(shown);
            if (!shown)
                continue;
            // The signal names are the program's: shown in the user's language.
            side->names[i]->setText(tr(name));
            // A name of "Reserved" is greyed and its bit cleared in enabledNames, from which
            // ControlsEnabled later restores the enabled state.
            const bool enabled = std::strcmp(name, "Reserved") != 0;
            side->enabledNames = enabled ? side->enabledNames | Bit(i) : side->enabledNames & ~Bit(i);
            side->names[i]->setEnabled(enabled);
        }
    }
    m_labelledModel = drive.GetModelCode();
}

void CViewIOMonitor::LayOut(XSide& side)
{
    const CIOInfo& io = Drive()->GetIOInfo();
    const int pins = side.output ? io.GetOutputPinCount() : io.GetInputPinCount();
    const int logics = std::min<int>(side.maxLogics, side.output ? io.GetOutputLogicCount() : io.GetInputLogicCount());
    // Pin pass: a pin with no record, with logic 0, or naming a logic past the model's count is
    // hidden with pinLogic 0. For a pin carrying logic 3, lamp index 2 is hidden and the pin label
    // is moved into cell 2, raised above the lamp.
    for (int k = 0; k < side.maxPins; ++k) {
        const IOLogicEntry* record =
            k < pins ? (side.output ? io.GetOutputRecordOfPin(k) : io.GetInputRecordOfPin(k)) : nullptr;
        const unsigned logic = record ? record->logicNo : 0;
        if (logic == 0 || logic > static_cast<unsigned>(logics)) {
            side.pinLogic[k] = 0;
            side.pins[k]->hide();
            continue;
        }
        // Already on that logic and visible, so it is not reparented again.
        if (logic == side.pinLogic[k] && side.pins[k]->isVisibleTo(this))
            continue;
        const int index = static_cast<int>(logic) - 1;
        side.visibleLamps &= ~Bit(index);
        side.lamps[index]->hide();
        // Onto the lamp's place, above it.
        CClickLabel* label = side.pins[k];
        label->setParent(side.cells[index]);
        label->setGeometry(side.cells[index]->rect());
        label->show();
        label->raise();
        side.pinLogic[k] = static_cast<std::uint8_t>(logic);
    }
    // Lamp pass: logics past the count are hidden, and an unwired logic's lamp is shown if not
    // visible yet. A lamp with no record, or of a wired logic, keeps the state the pin pass left
    // it in.
    for (int i = 0; i < side.maxLogics; ++i) {
        if (i >= logics) {
            side.visibleLamps &= ~Bit(i);
            side.lamps[i]->hide();
            continue;
        }
        const IOLogicEntry* entry =
            side.output ? io.GetOutputLogicRecord(static_cast<unsigned>(i + 1)) : io.GetInputLogicRecord(i + 1);
        if (entry && !entry->wired && !(side.visibleLamps & Bit(i))) {
            side.visibleLamps |= Bit(i);
            side.lamps[i]->show();
        }
    }
}

// Word bit i is logic i+1, so a pin showing logic 3 follows bit 2. pinStates and lampStates hold
// what is drawn, so XOR flips a cached bit exactly when the drive's bit differs and repaints just
// that widget.
void CViewIOMonitor::ShowStates(XSide& side, std::uint32_t word)
{
    // Drawn from the layout on screen, so that a tick never reads the map
    // while the worker may be loading it.
    for (int k = 0; k < side.maxPins; ++k) {
        const int logic = side.pinLogic[k];
        if (logic == 0)
            continue;
        const bool active = (word & Bit(logic - 1)) != 0;
        if (active == ((side.pinStates & Bit(k)) != 0))
            continue;
        side.pinStates ^= Bit(k);
        PaintPin(side.pins[k], active);
    }
    for (int i = 0; i < side.maxLogics; ++i) {
        // Hidden lamps are not repainted, and their cached bit stays as it was.
        if (!(side.visibleLamps & Bit(i)))
            continue;
        const bool active = (word & Bit(i)) != 0;
        if (active == ((side.lampStates & Bit(i)) != 0))
            continue;
        side.lampStates ^= Bit(i);
        side.lamps[i]->SetLit(active);
    }
}

void CViewIOMonitor::ShowAllStates()
{
    CBoardInterface& drive = *Drive();
    ShowStates(m_in, drive.GetInputWord());
    ShowStates(m_out, drive.GetOutputWord());
}

void CViewIOMonitor::RestartStatusTimer()
{
    m_statusTimer.stop();
    // Stays stopped while the port or drive is missing or a load is running; a later call starts
    // it again.
    if (!CanShow() || IsLoading())
        return;
    ShowAllStates();
    m_statusTimer.start();
}

// Both arguments are ignored; the whole map is laid out again unless the worker still has a load
// requested for it.
void CViewIOMonitor::OnIOMapChanged(std::uint8_t, std::uint32_t)
{
    m_statusTimer.stop();
    if (!CanShow() || IsLoading())
        return;
    if (!Drive()->IsLoadRequested(DriveCache::IOMap)) {
        LayOut(m_in);
        LayOut(m_out);
    }
    RestartStatusTimer();
}

void CViewIOMonitor::OnIOLogicChanged(std::uint8_t, std::uint32_t)
{
    // No new layout here, only a state redraw and a timer restart.
    RestartStatusTimer();
}

void CViewIOMonitor::ControlsEnabled(bool enable)
{
    // The names keep what the model says of them.
    for (XSide* side : {&m_in, &m_out})
        for (int i = 0; i < side->maxLogics; ++i)
            side->names[i]->setEnabled((side->enabledNames & Bit(i)) != 0);
    // Disabling stops the timer; enabling does not restart it here.
    if (!enable)
        m_statusTimer.stop();
}

void CViewIOMonitor::OnLampClicked(XSide& side, int logicIndex, bool pressed)
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    // The lamp shows the press now; the next tick puts back what the drive
    // reports if it did not take it.
    side.lampStates = pressed ? side.lampStates | Bit(logicIndex) : side.lampStates & ~Bit(logicIndex);
    // A pressed bit goes in the first mask and a released one in the second: pressing logic index
    // 4 on the input side sends SetIOInput(0x10, 0).
    const std::uint32_t bit = Bit(logicIndex);
    if (side.output)
        drive->SetIOOutput(pressed ? bit : 0, pressed ? 0 : bit);
    else
        drive->SetIOInput(pressed ? bit : 0, pressed ? 0 : bit);
}

void CViewIOMonitor::OnOutputPinClicked(int pin)
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive || pin >= drive->GetIOInfo().GetOutputPinCount())
        return;
    const unsigned logic = m_out.pinLogic[pin];
    // Only logics the drive reports as user outputs toggle. For a pin showing logic 16 the bit is
    // 0x8000; if it is set in the output word, SetIOOutput(0, 0x8000) is sent, otherwise
    // SetIOOutput(0x8000, 0).
    if (logic == 0 || logic > drive->GetIOInfo().GetOutputLogicCount() || !drive->IsUserOutput(logic))
        return;
    const std::uint32_t bit = Bit(static_cast<int>(logic) - 1);
    if (drive->GetOutputWord() & bit)
        drive->SetIOOutput(0, bit);
    else
        drive->SetIOOutput(bit, 0);
}

void CViewIOMonitor::OnLogicSetting()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    // The pair packs port and slave, so port 2 and slave 5 give 0x00050002; without a main window
    // link nothing is posted.
    if (CMainWindowLink* link = GetMainWindowLink())
        link->PostNotification(kNotifyWindowIOSetting, 1, MakePortSlave(PortNo(), drive->GetSlaveNo()));
}

} // namespace tavo
