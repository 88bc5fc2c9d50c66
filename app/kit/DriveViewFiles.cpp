// The drive windows' "Load from file" and "Save to file".
#include "app/kit/DriveView.h"

#include "app/kit/ProgressDlg.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "models/ModelFileHeader.h"

#include <QFile>
#include <QFileInfo>

namespace tavo {

CDriveView::FileLoad CDriveView::LoadFromFile(const XFileFlow& flow)
{
    if (!m_port || !m_drive)
        return FileLoad::NothingSent;
    const QString path = AskFileToOpen(this, flow.filter);
    if (path.isEmpty())
        return FileLoad::NothingSent;
    // The drive may have gone while the dialog was open.
    CBoardInterface* drive = m_drive;
    if (!drive || (flow.busy && flow.busy()))
        return FileLoad::NothingSent;
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        TellUser(this, QMessageBox::Warning, flow.loadCaption, tr("Failed to read file."));
        return FileLoad::NothingSent;
    }
    const std::string local = path.toLocal8Bit().toStdString();
    if (!IsModelHeaderMatching(local, drive->GetModelName())) {
        TellUser(this, QMessageBox::Warning, flow.loadCaption, flow.notThisKind,
                 FileModelsText(local, drive->GetModelName()));
        return FileLoad::NothingSent;
    }
    bool loaded = false;
    {
        CProgressDlg progress(flow.progressCaption);
        progress.Open(this);
        loaded = flow.load(*drive, local, &progress);
    }
    // A drive lost meanwhile closes the window; its object lives until the
    // boxes on the stack are gone.
    if (m_drive != drive)
        return FileLoad::DriveGone;
    if (loaded) {
        TellFileWarning(flow.loadCaption, path);
        return m_drive == drive ? FileLoad::Loaded : FileLoad::DriveGone;
    }
    TellUser(this, QMessageBox::Warning, flow.loadCaption, tr("Failed to load file."),
             QString::fromLocal8Bit(drive->GetFileProblem().c_str()));
    return FileLoad::Failed;
}

void CDriveView::SaveToFile(const XFileFlow& flow)
{
    if (!m_port || !m_drive)
        return;
    const QString picked = AskFileToSave(this, flow.filter, flow.suffix);
    if (picked.isEmpty())
        return;
    const CBoardInterface* drive = m_drive;
    if (!drive || (flow.busy && flow.busy()))
        return;
    // Header and body in one save: the old file stays whole if it fails.
    std::string error;
    if (SaveDriveFile(
            picked.toLocal8Bit().toStdString(), drive->GetModelName(), [&](CProfile& p) { flow.write(*drive, p); },
            &error)) {
        TellUser(this, QMessageBox::Information, flow.saveCaption, tr("Saving to file is done."));
        return;
    }
    // A file that cannot be made where it was asked for, or a failure while its body is written.
    const QFileInfo target(picked);
    const QFileInfo folder(target.absolutePath());
    const bool creatable =
        folder.isDir() && folder.isWritable() && !target.isDir() && (!target.exists() || target.isWritable());
    TellUser(this, QMessageBox::Warning, flow.saveCaption,
             creatable ? tr("Failed to save data to file.") : tr("Failed to save to file."),
             QString::fromLocal8Bit(error.c_str()));
}

} // namespace tavo
