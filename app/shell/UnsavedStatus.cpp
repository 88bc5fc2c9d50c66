/*
 * Counts the drives on every port that hold changes not saved to ROM and shows that count in a
 * label hidden at zero. A CChangeWatch polls Signature and calls Refresh whenever the value moves.
 */
#include "app/shell/UnsavedStatus.h"

#include "app/widgets/ChangeWatch.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "models/BoardInterface.h"

namespace tavo {

namespace {

template <class Fn>
void ForEachDrive(CCommMaster& master, Fn&& fn)
{
    // Ports are taken from index 0 until GetPortAt returns null, and each slave number below
    // kMaxDrives is tried, skipping empty ones.
    for (std::size_t i = 0; CCommPort* port = master.GetPortAt(i); ++i)
        for (std::uint8_t s = 0; s < CCommPort::kMaxDrives; ++s)
            if (CBoardInterface* drive = port->GetDrive(s))
                fn(*port, *drive);
}

} // namespace

CUnsavedStatus::CUnsavedStatus(CCommMaster& master, QWidget* parent) : QLabel(parent), m_master(master)
{
    setObjectName(QStringLiteral("unsavedStatus"));
    setToolTip(tr("Values written into a drive's RAM are lost at its next power cycle unless saved to ROM."));
    m_watch = new CChangeWatch([this] { return Signature(m_master); }, this);
    connect(m_watch, &CChangeWatch::Changed, this, &CUnsavedStatus::Refresh);
    Refresh();
    // A status bar shows what it takes in: hide again once it has.
    QMetaObject::invokeMethod(this, &CUnsavedStatus::Refresh, Qt::QueuedConnection);
}

int CUnsavedStatus::CountDrives(CCommMaster& master)
{
    int count = 0;
    ForEachDrive(master, [&](CCommPort&, CBoardInterface& drive) { count += drive.HasUnsavedChanges() ? 1 : 0; });
    return count;
}

quint64 CUnsavedStatus::Signature(CCommMaster& master)
{
    quint64 signature = 0;
    ForEachDrive(master, [&](CCommPort& port, CBoardInterface& drive) {
        // The generation moves with every change of the marks.
        signature = signature * 1000003u + (quint64(port.GetPortNo()) << 40) + (quint64(drive.GetSlaveNo()) << 32) +
                    drive.GetUnsavedGeneration();
    });
    return signature;
}

void CUnsavedStatus::Refresh()
{
    const int count = CountDrives(m_master);
    setText(tr("%1 drive(s) with changes not saved to ROM").arg(count));
    setVisible(count > 0);
}

} // namespace tavo
