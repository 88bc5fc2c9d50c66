/*
 * Shows a live oscilloscope of one drive. A timer drains samples from a ring attached to the port
 * into a time-ordered history. Either the newest window of that history or a triggered capture is
 * copied into m_shown. Redraw decimates m_shown into analogue traces on the left or right axis and
 * step lanes for chosen axis-status bits. Armed trigger modes search the history from
 * m_searchFrom, and a capture replaces the live window once enough later samples exist. Sampling
 * restarts when the view shows another port or slave.
 */
#include "app/views/scope/ViewScope.h"

#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/SlaveSelector.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/ScopeDecimate.h"
#include "models/ScopeFlagNames.h"
#include "platform/AtomicFile.h"
#include "ui_ViewScope.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <optional>

namespace tavo {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

const char* const kTraceNames[kScopeTraceCount] = {
    QT_TRANSLATE_NOOP("tavo::CViewScope", "Command position"),
    QT_TRANSLATE_NOOP("tavo::CViewScope", "Actual position"),
    QT_TRANSLATE_NOOP("tavo::CViewScope", "Actual velocity"),
    QT_TRANSLATE_NOOP("tavo::CViewScope", "Position error"),
};
const QColor kTraceColours[kScopeTraceCount] = {QColor(30, 90, 200), QColor(20, 150, 60), QColor(220, 120, 0),
                                                QColor(200, 30, 30)};
// Flag lanes by position, none alike and none like an analogue trace.
const QColor kLaneColours[] = {QColor(0, 130, 140), QColor(150, 40, 160), QColor(120, 110, 0), QColor(90, 90, 90),
                               QColor(0, 60, 120),  QColor(170, 60, 90),  QColor(60, 120, 20), QColor(140, 80, 30)};
// For example, the trace Actual velocity, third in kTraceNames, has source data 102.
constexpr int kTraceSourceBase = 100; // trigger source data: flag bit, or this plus the trace

QString FlagName(const CBoardInterface* drive, unsigned bit)
{
    // Falls back to "Bit N" when there is no drive or its kind has no name for the bit.
    const char* name = drive ? drive->GetAxisStatusBitName(bit) : nullptr;
    // The drive kind's own names, in the user's language.
    if (name && *name)
        return QCoreApplication::translate("tavo::CViewScope", name);
    return CViewScope::tr("Bit %1").arg(bit);
}

} // namespace

CViewScope::CViewScope(QWidget* parent) : CDriveView(WindowKind::Scope, parent), ui(std::make_unique<Ui_CViewScope>())
{
    BuildForm();
    m_timer.setInterval(kRedrawMs);
    connect(&m_timer, &QTimer::timeout, this, &CViewScope::Tick);
    // Buffer for one Pop from the ring; Drain keeps popping until a pop fills it only in part.
    m_chunk.resize(4096);
}

CViewScope::~CViewScope()
{
    StopSampling();
}

void CViewScope::BuildForm()
{
    ui->setupUi(this);
    connect(ui->btnPause, &QPushButton::toggled, this, [this](bool on) { SetPaused(on); });
    connect(ui->btnAutoscale, &QPushButton::clicked, this, [this] {
        m_follow = true;
        Redraw();
    });
    ui->spinWindow->setRange(1, kMaxWindowSeconds);
    ui->spinWindow->setValue(m_windowSeconds);
    connect(ui->spinWindow, &QSpinBox::valueChanged, this, [this](int s) { SetWindowSeconds(s); });
    connect(ui->btnExportCsv, &QPushButton::clicked, this, &CViewScope::OnExportCsv);
    connect(ui->btnExportPng, &QPushButton::clicked, this, &CViewScope::OnExportPng);

    // One row per trace.
    for (int t = 0; t < kScopeTraceCount; ++t) {
        m_traceChecks[t] = new QCheckBox(tr(kTraceNames[t]), ui->groupTraces);
        m_traceChecks[t]->setObjectName(QStringLiteral("chkTrace%1").arg(t));
        m_traceChecks[t]->setChecked(true);
        m_traceAxes[t] = new QComboBox(ui->groupTraces);
        m_traceAxes[t]->setObjectName(QStringLiteral("cmbTraceAxis%1").arg(t));
        m_traceAxes[t]->addItems({tr("Left"), tr("Right")});
        // Velocity defaults to the right axis, matching the graph set up for it below.
        m_traceAxes[t]->setCurrentIndex(t == int(ScopeTrace::ActualVel) ? 1 : 0);
        ui->layoutTraces->addWidget(m_traceChecks[t], t, 0);
        ui->layoutTraces->addWidget(m_traceAxes[t], t, 1);
        // Both widgets of a row feed this handler, which reads both. A change to either therefore
        // reapplies visibility and axis together.
        auto apply = [this, t] {
            SetTraceShown(static_cast<ScopeTrace>(t), m_traceChecks[t]->isChecked(),
                          m_traceAxes[t]->currentIndex() == 1);
        };
        connect(m_traceChecks[t], &QCheckBox::toggled, this, apply);
        connect(m_traceAxes[t], &QComboBox::currentIndexChanged, this, apply);
    }
    connect(ui->listFlags, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Each list item carries its bit as user data.
        SetFlagShown(item->data(Qt::UserRole).toUInt(), item->checkState() == Qt::Checked);
    });

    // The pre-trigger share of the window, 0 to 90 percent. SetTrigger and UpdateTriggerRule clamp
    // it to the same limits.
    ui->spinPreTrigger->setRange(0, 90);
    ui->spinPreTrigger->setValue(m_prePercent);
    // Pressing Arm or changing the mode rearms from the whole form through SetTrigger, which drops
    // any pending trigger.
    connect(ui->btnArm, &QPushButton::clicked, this, &CViewScope::ReadTriggerForm);
    connect(ui->cmbTriggerMode, &QComboBox::currentIndexChanged, this, &CViewScope::ReadTriggerForm);
    // The rule itself changes in place: an armed trigger keeps waiting, a
    // finished single capture stays on screen.
    connect(ui->cmbTriggerSource, &QComboBox::currentIndexChanged, this, &CViewScope::UpdateTriggerRule);
    connect(ui->cmbTriggerEdge, &QComboBox::currentIndexChanged, this, &CViewScope::UpdateTriggerRule);
    connect(ui->spinTriggerLevel, &QSpinBox::valueChanged, this, &CViewScope::UpdateTriggerRule);
    connect(ui->spinPreTrigger, &QSpinBox::valueChanged, this, &CViewScope::UpdateTriggerRule);

    m_plot = new QCustomPlot(this);
    m_plot->setObjectName(QStringLiteral("plotScope"));
    m_plot->setMinimumSize(480, 320);
    m_plot->setNotAntialiasedElements(QCP::aeAll);
    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    m_plot->yAxis2->setVisible(true);
    m_plot->xAxis->setLabel(tr("Time [s]"));
    m_plot->yAxis->setLabel(tr("Position [pulse]"));
    m_plot->yAxis2->setLabel(tr("Velocity [pps]"));
    m_plot->legend->setVisible(true);
    m_plot->legend->setFont(font());
    for (int t = 0; t < kScopeTraceCount; ++t) {
        // Graph t draws trace t; velocity starts on yAxis2, the others on yAxis.
        QCPGraph* g = m_plot->addGraph(m_plot->xAxis, t == int(ScopeTrace::ActualVel) ? m_plot->yAxis2 : m_plot->yAxis);
        g->setName(tr(kTraceNames[t]));
        g->setPen(QPen(kTraceColours[t], 1.5));
        g->setAdaptiveSampling(true);
        m_traceGraphs[t] = g;
    }
    m_flagRect = new QCPAxisRect(m_plot);
    // The flag lanes get their own axis rect in a second layout row, with 0.35 as its stretch
    // factor.
    m_plot->plotLayout()->addElement(1, 0, m_flagRect);
    m_plot->plotLayout()->setRowStretchFactor(1, 0.35);
    auto* margins = new QCPMarginGroup(m_plot);
    // A shared margin group lines up the left and right edges of both rects, so equal times sit
    // above each other.
    m_plot->axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    m_flagRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    m_flagRect->axis(QCPAxis::atLeft)->setTickLength(0);
    m_flagRect->axis(QCPAxis::atLeft)->setSubTicks(false);
    m_flagRect->axis(QCPAxis::atLeft)->setTickLabelFont(font());
    // One empty lane's height until flags are chosen; UpdateFlagLanes widens it.
    m_flagRect->axis(QCPAxis::atLeft)->setRange(-0.5, 1.5);
    m_flagRect->setRangeDrag(Qt::Horizontal);
    m_flagRect->setRangeZoom(Qt::Horizontal);
    // Every time range set on the trace axis is copied to the lanes' time axis, so lanes pan and
    // zoom with the traces.
    connect(m_plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), m_flagRect->axis(QCPAxis::atBottom),
            qOverload<const QCPRange&>(&QCPAxis::setRange));
    m_cursor = new QCPItemStraightLine(m_plot);
    m_cursor->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    m_cursor->setVisible(false);
    // The filter drives the cursor read-out and stops following when the user zooms or pans.
    m_plot->installEventFilter(this);
    ui->layoutPlot->insertWidget(0, m_plot, 1);

    UseKit(ui->slaveSelector, ui->btnClose);
}

void CViewScope::ShowDrive()
{
    // Sampling restarts only when there is no ring or the port or slave differs from the sampled
    // one. A refused attach leaves no ring, so the next ShowDrive tries again.
    if (!m_ring || PortNo() != m_scopePortNo || Drive()->GetSlaveNo() != m_scopeSlave) {
        StopSampling();
        StartSampling();
        UpdateFlagList();
    }
    // Keeps the button in step with the pause state kept by the view.
    ui->btnPause->setChecked(m_paused);
}

void CViewScope::DetachDrive()
{
    StopSampling();
    CDriveView::DetachDrive();
}

void CViewScope::UpdateFlagList()
{
    // Signals are blocked while rebuilding, so clearing and adding rows and choices calls neither
    // SetFlagShown nor UpdateTriggerRule. The rule is read once at the end.
    const QSignalBlocker block(ui->listFlags);
    ui->listFlags->clear();
    const QVariant current = ui->cmbTriggerSource->currentData();
    ui->cmbTriggerSource->blockSignals(true);
    ui->cmbTriggerSource->clear();
    // Rows are added in bit order, so the row number equals the bit, which SetFlagShown relies on.
    for (unsigned bit = 0; bit < 32; ++bit) {
        auto* item = new QListWidgetItem(FlagName(Drive(), bit), ui->listFlags);
        item->setData(Qt::UserRole, bit);
        const bool shown = std::find(m_flagBits.begin(), m_flagBits.end(), bit) != m_flagBits.end();
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        ui->cmbTriggerSource->addItem(FlagName(Drive(), bit), bit);
    }
    for (int t = 0; t < kScopeTraceCount; ++t)
        ui->cmbTriggerSource->addItem(tr(kTraceNames[t]), kTraceSourceBase + t);
    // The chosen source survives the rebuild by its data value; if it is no longer there, bit 0 is
    // chosen.
    const int keep = ui->cmbTriggerSource->findData(current);
    ui->cmbTriggerSource->setCurrentIndex(keep >= 0 ? keep : 0);
    ui->cmbTriggerSource->blockSignals(false);
    UpdateTriggerRule();
    UpdateFlagLanes();
}

void CViewScope::StartSampling()
{
    if (!Port() || !Drive())
        return;
    // Samples of a previous drive must not mix with the new ones, so history, time base and
    // trigger state start over.
    m_history.clear();
    m_shown.clear();
    m_haveT0 = false;
    m_triggerTime.reset();
    m_captureShown = false;
    m_searchFrom = 0;
    auto ring = std::make_shared<CScopeRing>(1u << 14);
    if (!Port()->AttachScope(Drive()->GetSlaveNo(), ring)) {
        // Taking the ring over would leave the other window frozen.
        m_rate = 0;
        ui->lblRate->setText(tr("Another scope window shows this drive."));
        Redraw();
        return;
    }
    // The sampled port and slave are remembered for ShowDrive's comparison and for StopSampling's
    // detach.
    m_ring = std::move(ring);
    m_scopePortNo = PortNo();
    m_scopeSlave = Drive()->GetSlaveNo();
    m_timer.start();
}

void CViewScope::StopSampling()
{
    m_timer.stop();
    // The port may be gone already when its last drive went; a port opened
    // again under its number does not hold this ring.
    if (CCommPort* port = m_ring ? CCommMaster::GetInstance().FindPort(m_scopePortNo) : nullptr)
        port->DetachScope(m_scopeSlave, m_ring.get());
    m_ring.reset();
}

void CViewScope::SetPaused(bool paused)
{
    m_paused = paused;
    // The button is set only when it differs, with its signals blocked, so a call from code does
    // not toggle back into this method.
    if (ui->btnPause->isChecked() != paused) {
        const QSignalBlocker block(ui->btnPause);
        ui->btnPause->setChecked(paused);
    }
    ui->btnPause->setText(paused ? tr("Run") : tr("Pause"));
    // Resuming redraws at once; pausing keeps what is drawn.
    if (!paused)
        Redraw();
}

void CViewScope::SetWindowSeconds(int seconds)
{
    m_windowSeconds = std::clamp(seconds, 1, kMaxWindowSeconds);
    if (ui->spinWindow->value() != m_windowSeconds)
        ui->spinWindow->setValue(m_windowSeconds);
    // Following is turned on so the new span shows at once.
    m_follow = true;
    if (!m_paused)
        Redraw();
}

void CViewScope::SetTraceShown(ScopeTrace trace, bool shown, bool rightAxis)
{
    const int t = static_cast<int>(trace);
    QCPGraph* g = m_traceGraphs[t];
    g->setVisible(shown);
    g->setValueAxis(rightAxis ? m_plot->yAxis2 : m_plot->yAxis);
    // When called from code, the row's widgets are brought into step with signals blocked, so the
    // row's handler does not call back here.
    if (m_traceChecks[t]->isChecked() != shown || m_traceAxes[t]->currentIndex() != (rightAxis ? 1 : 0)) {
        const QSignalBlocker a(m_traceChecks[t]);
        const QSignalBlocker b(m_traceAxes[t]);
        m_traceChecks[t]->setChecked(shown);
        m_traceAxes[t]->setCurrentIndex(rightAxis ? 1 : 0);
    }
    if (!m_paused)
        Redraw();
}

void CViewScope::SetFlagShown(unsigned bit, bool shown)
{
    auto it = std::find(m_flagBits.begin(), m_flagBits.end(), bit);
    // m_flagBits and m_flagGraphs are parallel, so entry i of each belongs to the same lane.
    // Showing a shown bit or hiding a hidden one changes no lane.
    if (shown && it == m_flagBits.end()) {
        m_flagBits.push_back(bit);
        QCPGraph* g = m_plot->addGraph(m_flagRect->axis(QCPAxis::atBottom), m_flagRect->axis(QCPAxis::atLeft));
        g->setName(FlagName(Drive(), bit));
        g->setLineStyle(QCPGraph::lsStepLeft);
        g->removeFromLegend(); // its lane carries the name
        m_flagGraphs.push_back(g);
    } else if (!shown && it != m_flagBits.end()) {
        const auto i = static_cast<std::size_t>(it - m_flagBits.begin());
        // The lane is removed at the same index from the plot and from both vectors.
        m_plot->removeGraph(m_flagGraphs[i]);
        m_flagGraphs.erase(m_flagGraphs.begin() + static_cast<long>(i));
        m_flagBits.erase(it);
    }
    // The list row is the bit, as UpdateFlagList builds it. Signals are blocked so the check
    // change does not call back here.
    if (QListWidgetItem* item = ui->listFlags->item(static_cast<int>(bit)); item) {
        const QSignalBlocker block(ui->listFlags);
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
    // Lanes are renumbered and recoloured, because removing one shifts every lane after it.
    UpdateFlagLanes();
    if (!m_paused)
        Redraw();
}

void CViewScope::UpdateFlagLanes()
{
    // Each lane named on the left, in its own colour.
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (std::size_t i = 0; i < m_flagGraphs.size(); ++i) {
        const QString name = FlagName(Drive(), m_flagBits[i]);
        m_flagGraphs[i]->setName(name);
        // Colour by lane position, repeating once the kLaneColours entries are used up.
        m_flagGraphs[i]->setPen(QPen(kLaneColours[i % std::size(kLaneColours)], 1.5));
        // Lane i spans 1.5·i to 1.5·i+1, since Redraw adds the bit's 0 or 1 to that base, and its
        // name sits mid-lane. Three lanes put labels at 0.5, 2 and 3.5, and the range runs from
        // −0.5 to 4.5.
        ticker->addTick(1.5 * static_cast<double>(i) + 0.5, name);
    }
    QCPAxis* left = m_flagRect->axis(QCPAxis::atLeft);
    left->setTicker(ticker);
    // With no lanes, the range stays as for one.
    left->setRange(-0.5, 1.5 * static_cast<double>(std::max<std::size_t>(1, m_flagBits.size())));
}

void CViewScope::ReadTriggerForm()
{
    // The combo index is taken as the TriggerMode value, so the mode entries must be in enum
    // order.
    SetTrigger(static_cast<TriggerMode>(ui->cmbTriggerMode->currentIndex()), TriggerRuleOfForm(),
               ui->spinPreTrigger->value());
}

void CViewScope::UpdateTriggerRule()
{
    // Unlike ReadTriggerForm, this leaves the mode, the arming, any pending trigger and the search
    // point as they are.
    m_rule = TriggerRuleOfForm();
    m_prePercent = std::clamp(ui->spinPreTrigger->value(), 0, 90);
}

XScopeTriggerRule CViewScope::TriggerRuleOfForm() const
{
    XScopeTriggerRule rule;
    const int source = ui->cmbTriggerSource->currentData().toInt();
    // Data at or above kTraceSourceBase chooses a trace; anything below is a flag bit.
    if (source >= kTraceSourceBase) {
        rule.source = XScopeTriggerRule::Source::Trace;
        rule.trace = static_cast<ScopeTrace>(source - kTraceSourceBase);
    } else {
        rule.flagBit = static_cast<unsigned>(source);
    }
    // Edge entry 0 is rising, any other entry falling.
    rule.rising = ui->cmbTriggerEdge->currentIndex() == 0;
    rule.level = ui->spinTriggerLevel->value();
    return rule;
}

void CViewScope::SetTrigger(TriggerMode mode, const XScopeTriggerRule& rule, int preTriggerPercent)
{
    m_mode = mode;
    m_rule = rule;
    m_prePercent = std::clamp(preTriggerPercent, 0, 90);
    {
        // The form shows the rule in force, however it was set.
        const QSignalBlocker a(ui->cmbTriggerMode), b(ui->cmbTriggerSource), c(ui->cmbTriggerEdge),
            d(ui->spinTriggerLevel), e(ui->spinPreTrigger);
        ui->cmbTriggerMode->setCurrentIndex(static_cast<int>(mode));
        const int source = rule.source == XScopeTriggerRule::Source::Trace
                               ? kTraceSourceBase + static_cast<int>(rule.trace)
                               : static_cast<int>(rule.flagBit);
        // A source that is not in the combo leaves the selection as it is.
        if (const int i = ui->cmbTriggerSource->findData(source); i >= 0)
            ui->cmbTriggerSource->setCurrentIndex(i);
        ui->cmbTriggerEdge->setCurrentIndex(rule.rising ? 0 : 1);
        ui->spinTriggerLevel->setValue(rule.level);
        ui->spinPreTrigger->setValue(m_prePercent);
    }
    // Rearming drops any pending trigger and releases a shown capture, so Redraw goes back to the
    // live window.
    m_triggerTime.reset();
    m_captureShown = false;
    // Only what comes after arming can trigger.
    m_searchFrom = m_history.size();
    // Every mode but Auto arms and waits for a trigger.
    m_armed = mode != TriggerMode::Auto;
    ui->lblTriggerState->setText(m_armed ? tr("Waiting for trigger") : QString());
    // Arming while paused resumes the live display.
    if (m_armed && m_paused)
        SetPaused(false);
}

void CViewScope::Tick()
{
    // New samples are taken first, then searched for a trigger, then drawn. The search also runs
    // while paused, and CheckTrigger draws a finished capture itself.
    Drain();
    if (m_armed)
        CheckTrigger();
    if (!m_paused)
        Redraw();
}

void CViewScope::Drain()
{
    if (!m_ring)
        return;
    // Pop fills the chunk and returns how many samples it placed. A short or empty pop means the
    // ring holds no more for now.
    while (std::size_t n = m_ring->Pop(m_chunk)) {
        if (!m_haveT0) {
            // The first sample after StartSampling sets time zero for the plot, the cursor and the
            // CSV header.
            m_t0 = m_chunk[0].timeNs;
            m_haveT0 = true;
        }
        m_history.insert(m_history.end(), m_chunk.begin(), m_chunk.begin() + static_cast<long>(n));
        if (n < m_chunk.size())
            break;
    }
    if (m_history.empty())
        return;
    const std::int64_t newest = m_history.back().timeNs;
    // The rate over the last second.
    const auto [from, to] = SamplesBetween(m_history, newest - kNsPerSecond, newest);
    // Two samples are needed to form a span: 1001 samples spanning 1 s give 1000 samples/s. With
    // fewer, the last rate is kept.
    if (to - from >= 2)
        m_rate = static_cast<double>(to - from - 1) * 1e9 /
                 static_cast<double>(m_history[to - 1].timeNs - m_history[from].timeNs);
    ui->lblRate->setText(tr("%1 samples/s").arg(m_rate, 0, 'f', 0));
    // Keep the longest window; trim in steps, not per sample.
    const std::int64_t keepFrom = newest - (kMaxWindowSeconds + 1) * kNsPerSecond;
    // History reaching more than kMaxWindowSeconds + 3 s back is cut to kMaxWindowSeconds + 1 s.
    // Cuts therefore come about once every two seconds of data.
    if (m_history.front().timeNs < keepFrom - 2 * kNsPerSecond) {
        const std::size_t drop = SamplesBetween(m_history, m_history.front().timeNs, keepFrom).second;
        m_history.erase(m_history.begin(), m_history.begin() + static_cast<long>(drop));
        // The search point moves with the erase, so it names the same sample, or the front if that
        // sample was dropped.
        m_searchFrom = m_searchFrom > drop ? m_searchFrom - drop : 0;
    }
}

void CViewScope::CheckTrigger()
{
    const std::int64_t window = m_windowSeconds * kNsPerSecond;
    if (!m_triggerTime) {
        // The search starts at m_searchFrom, so samples from before arming, or already searched,
        // are not searched again.
        if (auto i = FindScopeTrigger(m_history, m_searchFrom, m_rule)) {
            m_triggerTime = m_history[*i].timeNs;
            m_searchFrom = *i + 1;
            // Fired: said now, not once the part after it is recorded.
            ui->lblTriggerState->setText(tr("Triggered, recording"));
        } else {
            // Nothing was found, so the next search starts after the samples just searched.
            m_searchFrom = m_history.size();
            return;
        }
    }
    // For example, a 10 s window with 20 percent pre-trigger keeps 2 s before the trigger and 8 s
    // after it.
    const std::int64_t pre = window * m_prePercent / 100;
    const std::int64_t post = window - pre;
    // The capture waits until the history reaches post after the trigger; until then the trigger
    // stays pending.
    if (m_history.empty() || m_history.back().timeNs < *m_triggerTime + post)
        return;
    const auto [from, to] = SamplesBetween(m_history, *m_triggerTime - pre, *m_triggerTime + post);
    m_shown.assign(m_history.begin() + static_cast<long>(from), m_history.begin() + static_cast<long>(to));
    m_captureShown = true;
    m_follow = true;
    const std::int64_t at = *m_triggerTime;
    m_triggerTime.reset();
    // The next trigger is looked for only after the end of this capture, so captures never
    // overlap.
    m_searchFrom = SamplesBetween(m_history, m_history.front().timeNs, at + post).second;
    ui->lblTriggerState->setText(m_mode == TriggerMode::Single ? tr("Triggered")
                                                               : tr("Triggered; waiting for the next trigger"));
    // Redraw sets the axis to the captured samples' own span; the range is then set to the exact
    // trigger window, which also covers gaps at its ends.
    Redraw();
    m_plot->xAxis->setRange(Seconds(at - pre), Seconds(at + post));
    m_plot->replot(QCustomPlot::rpQueuedReplot);
    if (m_mode == TriggerMode::Single) {
        m_armed = false;
        // Single mode stops here, with the capture shown and the display paused.
        SetPaused(true);
    }
}

void CViewScope::Redraw()
{
    const std::int64_t window = m_windowSeconds * kNsPerSecond;
    // A shown capture stays in m_shown until the trigger is rearmed; otherwise the newest window
    // of history is copied.
    if (!m_captureShown && !m_history.empty()) {
        const std::int64_t newest = m_history.back().timeNs;
        const auto [from, to] = SamplesBetween(m_history, newest - window, newest);
        m_shown.assign(m_history.begin() + static_cast<long>(from), m_history.begin() + static_cast<long>(to));
    }
    ++m_redraws;
    // The plot's width in pixels is passed as the column count, so the number of points drawn
    // follows the width, not the sample rate.
    const int columns = m_plot->axisRect()->width();
    const std::size_t n = m_shown.size();
    for (int t = 0; t < kScopeTraceCount; ++t) {
        const auto trace = static_cast<ScopeTrace>(t);
        const std::vector<std::size_t> kept = DecimateMinMax(m_shown, trace, columns);
        QVector<QCPGraphData> points;
        points.reserve(static_cast<int>(kept.size()));
        for (std::size_t i : kept)
            points.append({Seconds(m_shown[i].timeNs), double(ScopeTraceValue(m_shown[i], trace))});
        // true tells the graph that the points are already sorted by time.
        m_traceGraphs[t]->data()->set(points, true);
    }
    for (std::size_t f = 0; f < m_flagGraphs.size(); ++f) {
        const double base = 1.5 * static_cast<double>(f);
        QVector<QCPGraphData> points;
        // Only the samples FlagEdges returns become points. With the step-left style, each holds
        // its level until the next.
        for (std::size_t i : FlagEdges(m_shown, m_flagBits[f]))
            points.append({Seconds(m_shown[i].timeNs), base + ((m_shown[i].axisStatus >> m_flagBits[f]) & 1u)});
        m_flagGraphs[f]->data()->set(points, true);
    }
    // While following, the time axis spans the window and ends at the newest sample, or spans the
    // shown capture exactly.
    if (m_follow && n > 0) {
        const double end = m_captureShown ? Seconds(m_shown.back().timeNs) : Seconds(m_shown.back().timeNs);
        const double start = m_captureShown ? Seconds(m_shown.front().timeNs) : end - m_windowSeconds;
        // A minimum width of 1 ms keeps a one-sample range from being empty.
        m_plot->xAxis->setRange(start, std::max(end, start + 1e-3));
        // From the data each time: padding the axis' own range would compound
        // with every redraw of a flat trace.
        for (QCPAxis* axis : {m_plot->yAxis, m_plot->yAxis2}) {
            std::optional<QCPRange> all;
            for (QCPGraph* g : m_traceGraphs) {
                bool found = false;
                const QCPRange r = g->visible() && g->valueAxis() == axis ? g->getValueRange(found) : QCPRange();
                if (found)
                    all = all ? QCPRange(std::min(all->lower, r.lower), std::max(all->upper, r.upper)) : r;
            }
            if (!all)
                continue;
            // Padding is at least 1 unit, so a flat trace at 500 gets 499 to 501, and a range from
            // 100 to 300 gets 90 to 310.
            const double pad = std::max(1.0, all->size() * 0.05);
            axis->setRange(all->lower - pad, all->upper + pad);
        }
    }
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

bool CViewScope::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plot) {
        switch (event->type()) {
        case QEvent::MouseMove:
            ShowCursor(m_plot->xAxis->pixelToCoord(static_cast<QMouseEvent*>(event)->position().x()));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            m_follow = false; // the user zooms or pans: stop following
            break;
        default:
            break;
        }
    }
    // Events are passed on, so the plot still zooms and pans.
    return CDriveView::eventFilter(watched, event);
}

void CViewScope::ShowCursor(double x)
{
    if (m_shown.empty())
        return;
    // Plot seconds are turned back into sample nanoseconds, the inverse of the time base that
    // starts at m_t0.
    const auto t = static_cast<std::int64_t>(x * 1e9) + m_t0;
    const auto [i, end] = SamplesBetween(m_shown, t, m_shown.back().timeNs);
    (void)end;
    // The start of the range from the pointer time onward is used, held to the last sample when
    // the pointer is past the data.
    const XScopeSample& s = m_shown[std::min(i, m_shown.size() - 1)];
    m_cursor->point1->setCoords(Seconds(s.timeNs), 0);
    // Points at heights 0 and 1 define a vertical line through the sample's time.
    m_cursor->point2->setCoords(Seconds(s.timeNs), 1);
    m_cursor->setVisible(true);
    QStringList parts{tr("t = %1 s").arg(Seconds(s.timeNs), 0, 'f', 4)};
    for (int k = 0; k < kScopeTraceCount; ++k)
        if (m_traceGraphs[k]->visible())
            parts << QStringLiteral("%1: %2").arg(tr(kTraceNames[k])).arg(ScopeTraceValue(s, static_cast<ScopeTrace>(k)));
    for (unsigned bit : m_flagBits)
        parts << QStringLiteral("%1: %2").arg(FlagName(Drive(), bit)).arg((s.axisStatus >> bit) & 1u);
    ui->lblCursor->setText(parts.join(QStringLiteral("   ")));
    m_plot->replot(QCustomPlot::rpQueuedReplot);
}

bool CViewScope::SaveCsv(const QString& path, QString* error)
{
    XScopeCsvHeader header;
    // While sampling, the shown port is the sampled one.
    const CCommPort* sampled = m_ring ? Port() : nullptr;
    // When not sampling, the port number comes from the view and the baud rate is 0; the slave is
    // the one last sampled.
    header.port = sampled ? m_scopePortNo : PortNo();
    header.slave = m_scopeSlave;
    header.model = Drive() ? Drive()->GetModelName() : "";
    header.baud = sampled ? sampled->GetBaudrate() : 0;
    // The plot's time base: seconds since the window's first sample.
    if (m_haveT0)
        header.timeZeroNs = m_t0;
    std::vector<ScopeTrace> traces;
    // Only the traces visible on the plot are exported.
    for (int t = 0; t < kScopeTraceCount; ++t)
        if (m_traceGraphs[t]->visible())
            traces.push_back(static_cast<ScopeTrace>(t));
    // The columns tavoctl record writes: the drive's own names, whatever the
    // user's language, told apart where bits share one.
    const std::vector<XScopeFlagColumn> columns = Drive() ? ScopeFlagColumns(Drive()->GetKind()) : std::vector<XScopeFlagColumn>{};
    std::vector<XScopeFlagColumn> flags;
    for (unsigned bit : m_flagBits)
        flags.push_back(bit < columns.size() ? columns[bit] : XScopeFlagColumn{bit, "bit" + std::to_string(bit)});
    std::string why;
    // m_shown is exported, which is either the live window or the capture on screen.
    const bool ok = WriteFileAtomically(path.toStdString(), ScopeCsvText(header, m_shown, traces, flags), &why);
    if (!ok && error)
        *error = QString::fromStdString(why);
    return ok;
}

bool CViewScope::SavePng(const QString& path, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is made in memory first, so a failure to render is reported before any file is
    // written.
    buffer.open(QIODevice::WriteOnly);
    if (!m_plot->toPixmap().save(&buffer, "PNG")) {
        if (error)
            *error = tr("The picture could not be made.");
        return false;
    }
    std::string why;
    const bool ok = WriteFileAtomically(path.toStdString(), std::string_view(bytes.constData(), bytes.size()), &why);
    if (!ok && error)
        *error = QString::fromStdString(why);
    return ok;
}

void CViewScope::OnExportCsv()
{
    const QString path = AskFileToSave(this, tr("CSV files (*.csv)"), QStringLiteral("csv"));
    // An empty path ends the export with no message.
    if (path.isEmpty())
        return;
    QString error;
    // On failure, the user sees the reason the writer gave.
    if (!SaveCsv(path, &error))
        TellUser(this, QMessageBox::Warning, tr("Export CSV"), tr("The file could not be written.\n%1").arg(error));
}

void CViewScope::OnExportPng()
{
    const QString path = AskFileToSave(this, tr("PNG pictures (*.png)"), QStringLiteral("png"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SavePng(path, &error))
        TellUser(this, QMessageBox::Warning, tr("Export PNG"), tr("The file could not be written.\n%1").arg(error));
}

} // namespace tavo
