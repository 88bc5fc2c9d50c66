#include "app/views/pos_table/ViewPosTable.h"

#include "app/shell/ProgressDlg.h"
#include "app/widgets/FileDialogs.h"
#include "app/widgets/ModalRuns.h"
#include "models/BoardInterface.h"
#include "models/ModelFileHeader.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

// The table between the drive's RAM, its ROM and text files.
namespace tavo {

void CViewPosTable::OnLoadRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Load PosTable from ROM");
    if (!AskYesNo(this, caption, tr("Do you really want to load saved data?")) || Drive() != drive)
        return;
    if (!drive->PosTableReadROM()) {
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to load data."));
        return;
    }
    drive->m_tableLoaded = false;
    StartTableLoad();
}

void CViewPosTable::OnSaveRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Save Position Table");
    if (!AskYesNo(this, caption, tr("Do you really want to save it?")) || Drive() != drive)
        return;
    m_saveRom->setEnabled(false);
    const bool saved = drive->PosTableWriteROM();
    const QString result = tr("Save PosTable to ROM");
    if (saved)
        TellUser(this, QMessageBox::Information, result, tr("Saving is done."));
    else
        TellUser(this, QMessageBox::Warning, result, tr("Failed to save data."));
    m_saveRom->setEnabled(true);
}

void CViewPosTable::OnLoadFile()
{
    if (!Port() || !Drive())
        return;
    const QString path = AskFileToOpen(this, QStringLiteral("Text File(*.txt)"));
    if (path.isEmpty())
        return;
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    const QString caption = tr("Load PosTable from file");
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to read file."));
        return;
    }
    const std::string local = path.toLocal8Bit().toStdString();
    if (!IsModelHeaderMatching(local, drive->GetModelName())) {
        TellUser(this, QMessageBox::Warning, caption,
                 tr("It is NOT a Position Table file or not a supported one.\nPlease check it again."),
                 FileModelsText(local, drive->GetModelName()));
        return;
    }
    bool loaded = false;
    {
        CProgressDlg progress(CProgressDlg::kCaptionLoadingPosTable);
        progress.Open(this);
        loaded = drive->LoadPosTableFromFile(local, &progress);
    }
    if (Drive() != drive)
        return;
    if (loaded) {
        // Show what the drive holds now, read back.
        drive->m_tableLoaded = false;
        StartTableLoad();
        TellFileWarning(caption, path);
    } else {
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to load file."),
             QString::fromLocal8Bit(drive->GetFileProblem().c_str()));
    }
    Reload();
}

void CViewPosTable::OnSaveFile()
{
    if (!Port() || !Drive())
        return;
    const QString picked = AskFileToSave(this, QStringLiteral("Text File(*.txt)"), QStringLiteral("txt"));
    if (picked.isEmpty())
        return;
    CBoardInterface* drive = Drive();
    if (!drive)
        return;
    const std::string path = picked.toLocal8Bit().toStdString();
    const QString caption = tr("Save PosTable to file");
    // Header and items in one save: the old file stays whole if it fails.
    std::string error;
    if (SaveDriveFile(
            path, drive->GetModelName(), [drive](CProfile& p) { drive->WritePosTableTo(p); }, &error)) {
        TellUser(this, QMessageBox::Information, caption, tr("Saving to file is done."));
        return;
    }
    // A file that cannot be made where it was asked for, or a failure while its items are written.
    const QFileInfo target(picked);
    const QFileInfo folder(target.absolutePath());
    const bool creatable =
        folder.isDir() && folder.isWritable() && !target.isDir() && (!target.exists() || target.isWritable());
    TellUser(this, QMessageBox::Warning, caption,
             creatable ? tr("Failed to save data to file.") : tr("Failed to save to file."),
             QString::fromLocal8Bit(error.c_str()));
}

} // namespace tavo
