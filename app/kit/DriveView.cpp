/*
 * Base of the windows that show one drive: it attaches a drive from a port/slave pair, reads what
 * the window needs into the drive's caches and then shows it. AttachDrive either asks the hosting
 * frame for the model's variant view, or keeps the drive and then calls Reload when its caches are
 * complete or StartLoad when some are missing. The end of a load comes back through
 * OnLoadWaitEnded. DropDrive is the one path that releases the drive, and it ends jogs, the load
 * wait, the window indication and the undo history together. Parameter writes made through
 * SetParameter can be undone in reverse order with the undo key.
 */
#include "app/kit/DriveView.h"

#include "app/kit/ViewVariants.h"
#include "app/widgets/FormEnable.h"
#include "app/widgets/JogButton.h"
#include "app/widgets/Lamp.h"
#include "app/widgets/ModalRuns.h"
#include "app/widgets/ReadOut.h"
#include "app/widgets/SlaveSelector.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"

#include <QAbstractButton>
#include <QDir>
#include <QKeyEvent>
#include <QShortcut>

#include <utility>

namespace tavo {

CDriveView::CDriveView(WindowKind kind, QWidget* parent)
    : CChildView(parent),
      m_master(CCommMaster::GetInstance()),
      m_kind(kind),
      m_loadWait(this, [this] { return m_drive; }),
      m_jogs(this, [this] { return m_drive; })
{
    connect(&m_loadWait, &CParamLoadWait::Loaded, this, &CDriveView::OnLoadWaitEnded);
    // Shows nothing rather than a cache part read; a lost drive closes the window anyway.
    connect(&m_loadWait, &CParamLoadWait::Abandoned, this, [this] { EnableControls(false); });
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    // Undo works while the focus is anywhere inside the view.
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, [this] { UndoLastChange(); });
}

CDriveView::~CDriveView()
{
    // Ends jogs and lowers the window indication on the drive before the view goes.
    DropDrive();
}

void CDriveView::UseKit(CSlaveSelector* selector, QAbstractButton* close)
{
    m_selector = selector;
    m_close = close;
    // Either widget may be null, and its connections are then skipped.
    if (selector) {
        connect(selector, &CSlaveSelector::SlaveChosen, this, &CDriveView::OnSlaveChosen);
        connect(selector, &CSlaveSelector::PreviousClicked, this, [this] { StepSlave(false); });
        connect(selector, &CSlaveSelector::NextClicked, this, [this] { StepSlave(true); });
    }
    if (close)
        connect(close, &QAbstractButton::clicked, this, [this] { CloseFrame(); });
    // Nothing is shown until a drive is attached.
    EnableControls(false);
}

QString CDriveView::LoadProgressText() const
{
    return tr("Loading Parameters");
}

bool CDriveView::AcceptsModel(std::uint8_t modelCode) const
{
    // Kinds without variants accept any model. Example: a "CViewMotion" view given model code 20
    // computes "CViewMotion2", so it refuses the drive and AttachDrive asks the host for that
    // variant.
    return !KindInfo(m_kind).hasVariants || ViewClassFor(m_kind, modelCode) == ViewClass();
}

void CDriveView::OpenDrive(std::uint32_t portSlave)
{
    AttachDrive(PortOfPair(portSlave), SlaveOfPair(portSlave));
}

bool CDriveView::ShowsDrive(std::uint32_t portSlave) const
{
    return m_drive && m_portNo == PortOfPair(portSlave) && m_drive->GetSlaveNo() == SlaveOfPair(portSlave);
}

void CDriveView::AttachDrive(std::uint8_t portNo, std::uint8_t slave)
{
    CCommPort* port = m_master.FindPort(portNo);
    CBoardInterface* drive = port ? port->GetDriveOrFirst(slave) : nullptr;
    if (port && drive) {
        if (!AcceptsModel(drive->GetModelCode())) {
            // The frame replaces this view by the model's variant and attaches that.
            PostViewSelect(MakePortSlave(portNo, slave), drive->GetModelCode());
            return;
        }
        // Attaching the same drive again keeps its undo history and indication; only a different
        // drive goes through DropDrive.
        if (drive != m_drive) {
            DropDrive();
            m_port = port;
            m_portNo = portNo;
            m_drive = drive;
            SetDriveIndication(true);
        }
        if (m_selector)
            m_selector->ShowSlave(drive->GetSlaveNo());
    }
    // A port or drive that is not found leaves the previous one shown.
    if (!m_port || !m_drive) {
        EnableControls(false);
        return;
    }
    // Every successful attach ends in a reload or a load, even for the drive already shown.
    if (const QList<DriveCache> missing = MissingCaches(); missing.isEmpty())
        Reload();
    else
        StartLoad(missing);
}

QList<DriveCache> CDriveView::MissingCaches() const
{
    QList<DriveCache> missing;
    // Keeps the order of NeededCaches, which StartLoad uses as the load order.
    for (DriveCache cache : NeededCaches())
        if (!m_drive->IsLoaded(cache))
            missing.append(cache);
    return missing;
}

bool CDriveView::CloseForSlave(std::uint8_t slave)
{
    // A view with no drive closes for any slave; one showing another slave stays open and answers
    // false.
    if (m_drive && m_drive->GetSlaveNo() != slave)
        return false;
    DetachDrive();
    CloseFrameWhenIdle();
    return true;
}

void CDriveView::DetachDrive()
{
    DropDrive();
    EnableControls(false);
}

void CDriveView::LetGoForReconnect()
{
    // A window whose drive went offline before remembers it already.
    if (m_drive) {
        // Remembers the drive so that ReattachDrive can find it on the port again after
        // reconnecting.
        m_lostSlave = m_drive->GetSlaveNo();
        m_lostModel = m_drive->GetModelCode();
        m_lostModelName = m_drive->GetModelName();
    }
    DetachDrive();
}

bool CDriveView::ReattachDrive(std::uint8_t portNo)
{
    // The remembered slave is used once: after this call, whether it succeeds or not, another
    // attempt returns false until LetGoForReconnect records a drive again.
    const std::optional<std::uint8_t> slave = std::exchange(m_lostSlave, std::nullopt);
    CCommPort* port = m_master.FindPort(portNo);
    CBoardInterface* drive = port && slave ? port->GetDrive(*slave) : nullptr;
    // Only a drive with the same model code as before is taken back.
    if (!drive || drive->GetModelCode() != m_lostModel)
        return false;
    AttachDrive(portNo, *slave);
    return true;
}

void CDriveView::UseJogButton(CJogButton* button, int direction, std::function<std::uint32_t()> speed)
{
    m_jogs.Use(button, direction, std::move(speed));
}

void CDriveView::EndJogs()
{
    m_jogs.EndAll();
}

void CDriveView::DropDrive()
{
    // The stop goes to the drive that was jogging, before it is let go.
    EndJogs();
    // Only emitted when a drive was attached; since m_drive is nulled below, a second DropDrive
    // does not emit again.
    if (m_drive)
        emit LettingGoOfDrive();
    m_loadWait.Stop();
    // Must run while m_drive is still set, because SetDriveIndication does nothing without a
    // drive.
    SetDriveIndication(false);
    m_drive = nullptr;
    m_port = nullptr;
    // The undo entries belong to the drive being let go.
    m_history.clear();
}

void CDriveView::SetDriveIndication(bool on)
{
    // The one place where windows tell a drive that they show it.
    if (!m_drive || on == m_indicationRaised)
        return;
    // Calls for an unchanged state return early, so AttachWindow and DetachWindow on the drive
    // stay paired.
    m_indicationRaised = on;
    // Kinds without an indication window change only the flag.
    if (const auto window = KindInfo(m_kind).indication; window && on)
        m_drive->AttachWindow(*window);
    else if (window)
        m_drive->DetachWindow(*window);
}

void CDriveView::StartLoad(const QList<DriveCache>& caches)
{
    // The status worker loads what is asked for on its next poll, in this
    // order, and skips what it holds already.
    QList<CParamLoadWait::XStage> stages;
    for (DriveCache cache : caches) {
        // Each requested cache gets a progress stage with its own text; the parameter stage uses
        // LoadProgressText.
        m_drive->RequestLoad(cache);
        switch (cache) {
        case DriveCache::Parameters:
            stages.append({cache, LoadProgressText()});
            break;
        case DriveCache::IOMap:
            stages.append({cache, tr("Reading I/O Map")});
            break;
        case DriveCache::PosTable:
            stages.append({cache, tr("Loading Position Table Data")});
            break;
        }
    }
    m_loadWait.Start(stages);
}

bool CDriveView::RetryIOMapLoad()
{
    constexpr int kRetries = 3;
    // Allows up to three retries, and each false answer resets the count: no drive, map already
    // loaded, or retries used up. Example: a map that never loads gives true three times, then
    // false with the count back at 0, so a later series gets three again.
    if (!m_drive || m_drive->IsLoaded(DriveCache::IOMap) || m_ioMapRetries >= kRetries) {
        m_ioMapRetries = 0;
        return false;
    }
    ++m_ioMapRetries;
    StartLoad({DriveCache::IOMap});
    return true;
}

void CDriveView::ReloadFromDrive(DriveCache cache)
{
    if (!m_drive)
        return;
    // Forgetting the cache first makes the status worker read it again instead of skipping it as
    // already held.
    m_drive->ForgetCache(cache);
    StartLoad({cache});
}

void CDriveView::OnLoadWaitEnded()
{
    // A load that broke off leaves a cache part read, part old: nothing of it
    // is shown as the drive's values.
    if (m_drive && NeededCaches().contains(DriveCache::Parameters) && !m_drive->IsLoaded(DriveCache::Parameters)) {
        EnableControls(false);
        // An unreachable drive is not asked about; the controls just stay disabled.
        if (!m_drive->IsReachable())
            return;
        const auto answer =
            AskUser(this, QMessageBox::Warning, tr("Loading..."),
                    tr("The drive's parameters could not be read.\nThe window shows no values until they are read."),
                    QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry);
        // m_drive is checked again because the drive may be dropped while the modal box runs its
        // event loop; Retry loads only the caches still missing.
        if (answer == QMessageBox::Retry && m_drive)
            StartLoad(MissingCaches());
        return;
    }
    // Everything needed has loaded, so the view's own end-of-load step runs.
    LoadEnded();
}

void CDriveView::Reload()
{
    // A closed port counts like no drive: controls off and nothing shown.
    if (!m_port || !m_drive || !m_port->IsOpen()) {
        EnableControls(false);
        return;
    }
    EnableControls(true);
    CUpdating updating(*this);
    ShowDrive();
}

void CDriveView::OnRefresh(std::uint8_t)
{
    // A load in progress reloads when it ends.
    if (!IsLoading())
        Reload();
}

void CDriveView::OnParameterChanged(std::uint8_t slave, std::uint32_t parameter)
{
    // Only changes on this view's drive are shown; during a load they are left to the load's end.
    if (!m_drive || m_drive->GetSlaveNo() != slave || IsLoading())
        return;
    CUpdating updating(*this);
    ShowParameter(parameter);
}

bool CDriveView::IsParameterValueValid(std::uint32_t parameter, std::int32_t value) const
{
    return m_drive && m_drive->IsParameterValueValid(parameter, value);
}

void CDriveView::SetParameter(std::uint32_t parameter, std::int32_t value)
{
    if (!m_drive)
        return;
    // The value before is the drive's, as read, and only a known one can be put back.
    const ParamCacheEntry* entry = m_drive->GetParamCacheEntry(parameter);
    const bool known = entry && entry->known;
    // Captures the value, the saved state and the ROM epoch from before the write.
    const XChange change{parameter, m_drive->GetParameter(parameter), !m_drive->IsParameterUnsaved(parameter),
                         m_drive->GetRomEpoch()};
    // An entry is kept only when the write succeeds, the old value was known and differs from the
    // new one. Example: writing 100 over a read 100 records nothing.
    if (m_drive->SetParameter(parameter, value) && known && change.before != value)
        m_history.push_back(change);
}

bool CDriveView::UndoLastChange()
{
    if (!m_drive || m_history.empty())
        return false;
    const XChange change = m_history.back();
    // The entry is removed before the restore, so a restore that fails drops it.
    m_history.pop_back();
    // Saved in ROM then and not stored since: the mark goes with the change.
    const bool saved = change.savedBefore && change.romEpoch == m_drive->GetRomEpoch();
    // Example: a change recorded at ROM epoch 4 while saved is restored as saved only while the
    // drive is still at epoch 4; at epoch 5 it comes back unsaved.
    if (!m_drive->RestoreParameter(change.parameter, change.before, saved))
        return false;
    if (!IsLoading()) {
        CUpdating updating(*this);
        ShowParameter(change.parameter);
    }
    return true;
}

void CDriveView::StopDrive()
{
    // Jogs end first, then a stop goes to the drive.
    EndJogs();
    if (m_drive)
        m_drive->MoveStop(false);
}

void CDriveView::keyPressEvent(QKeyEvent* event)
{
    // Esc stops the drive only without modifiers and only in views where MovesDrive answers true;
    // any other key goes to the base widget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && MovesDrive()) {
        StopDrive();
        event->accept();
        return;
    }
    CChildView::keyPressEvent(event);
}

QString CDriveView::FileModelsText(const std::string& path, const std::string& driveModel)
{
    const QString file = QString::fromLocal8Bit(ReadModelHeader(path).c_str());
    const QString drive = QString::fromLocal8Bit(driveModel.c_str());
    // An empty model name in the file header gives the "names no model" text.
    return file.isEmpty() ? tr("The file names no model; this drive is %1.").arg(drive)
                          : tr("The file is for %1; this drive is %2.").arg(file, drive);
}

void CDriveView::TellFileWarning(const QString& caption, const QString& path)
{
    // Says nothing unless the drive holds a non-empty file warning.
    if (!m_drive || m_drive->GetFileWarning().empty())
        return;
    TellUser(this, QMessageBox::Information, caption,
             tr("The file was not saved by %1 (or by an older version): it could not be checked whole before it "
                "was sent.")
                 .arg(QStringLiteral("Tavo-MOTION")),
             QDir::toNativeSeparators(path));
}

bool CDriveView::IsDriveLive()
{
    // A lost drive also disables the controls, so callers can simply return on false.
    if (m_port && m_drive && m_drive->IsReachable())
        return true;
    EnableControls(false);
    return false;
}

void CDriveView::EnableControls(bool enable)
{
    SetFormEnabled(this, enable, m_close);
    // Disabling also blanks every read-out and turns off every lamp, so no old value stays
    // visible.
    if (!enable) {
        for (CReadOut* readOut : findChildren<CReadOut*>())
            readOut->clear();
        for (CLamp* lamp : findChildren<CLamp*>())
            lamp->SetLit(false);
    }
    if (m_selector) {
        if (!enable || !m_port || !m_drive) {
            m_selector->SetStepEnabled(false, false);
        } else {
            const std::uint8_t slave = m_drive->GetSlaveNo();
            // Next and PrevSlave give the same slave back when there is no neighbour. Example: a
            // port with only slave 1 leaves both step buttons disabled.
            m_selector->SetStepEnabled(m_port->PrevSlave(slave) != slave, m_port->NextSlave(slave) != slave);
        }
    }
    // ControlsEnabled runs last, after the shared widgets are set.
    ControlsEnabled(enable);
}

void CDriveView::OnSlaveChosen(std::uint8_t slave)
{
    // Choosing the slave already shown does nothing, and nothing is attached without a port.
    if (!m_port || (m_drive && m_drive->GetSlaveNo() == slave))
        return;
    AttachDrive(m_portNo, slave);
}

void CDriveView::StepSlave(bool next)
{
    if (!m_port || !m_drive || !m_selector)
        return;
    const std::uint8_t slave = m_drive->GetSlaveNo();
    // Asks the selector to choose the neighbouring slave instead of attaching it here.
    m_selector->ChooseSlave(next ? m_port->NextSlave(slave) : m_port->PrevSlave(slave));
}

} // namespace tavo
