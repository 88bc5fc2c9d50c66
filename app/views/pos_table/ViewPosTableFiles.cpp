/*
 * Moves the drive's position table between the drive and storage. The ROM commands ask the user
 * first and then call the drive object directly. The text-file commands pass a FileFlow
 * description to the shared load and save steps of CDriveView. After a ROM or file load, the table
 * cache is read back from the drive, so the list shows what the drive holds rather than what was
 * sent.
 */
#include "app/views/pos_table/ViewPosTable.h"

#include "app/kit/ProgressDlg.h"
#include "app/widgets/ModalRuns.h"
#include "models/BoardInterface.h"
#include "ui_ViewPosTable.h"

#include <QPushButton>

// The table between the drive's RAM, its ROM and text files.
namespace tavo {

void CViewPosTable::OnLoadRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Load PosTable from ROM");
    // The drive is fetched again after the answer. If the view was given another drive or none in
    // the meantime, nothing is done to a drive the user was not asked about.
    if (!AskYesNo(this, caption, tr("Do you really want to load saved data?")) || Drive() != drive)
        return;
    if (!drive->PosTableReadROM()) {
        TellUser(this, QMessageBox::Warning, caption, tr("Failed to load data."));
        return;
    }
    ReloadFromDrive(DriveCache::PosTable);
}

void CViewPosTable::OnSaveRom()
{
    CBoardInterface* drive = Drive();
    if (!Port() || !drive)
        return;
    const QString caption = tr("Save Position Table");
    if (!AskYesNo(this, caption, tr("Do you really want to save it?")) || Drive() != drive)
        return;
    // The button stays disabled until the result has been told, so the save cannot be pressed
    // again before then.
    ui->btnSaveRom->setEnabled(false);
    const bool saved = drive->PosTableWriteROM();
    const QString result = tr("Save PosTable to ROM");
    if (saved)
        TellUser(this, QMessageBox::Information, result, tr("Saving is done."));
    else
        TellUser(this, QMessageBox::Warning, result, tr("Failed to save data."));
    ui->btnSaveRom->setEnabled(true);
}

CDriveView::XFileFlow CViewPosTable::FileFlow() const
{
    XFileFlow flow;
    flow.filter = QStringLiteral("Text File(*.txt)");
    flow.suffix = QStringLiteral("txt");
    flow.loadCaption = tr("Load PosTable from file");
    flow.saveCaption = tr("Save PosTable to file");
    flow.notThisKind = tr("It is NOT a Position Table file or not a supported one.\nPlease check it again.");
    flow.progressCaption = CProgressDlg::kCaptionLoadingPosTable;
    // The loader gets the progress object so the shared flow can show the PosTable loading caption
    // while the file is sent.
    flow.load = [](CBoardInterface& d, const std::string& path, CProgInterface* progress) {
        return d.LoadPosTableFromFile(path, progress);
    };
    flow.write = [](const CBoardInterface& d, CProfile& p) { d.WritePosTableTo(p); };
    return flow;
}

void CViewPosTable::OnLoadFile()
{
    const FileLoad result = LoadFromFile(FileFlow());
    if (result == FileLoad::NothingSent || result == FileLoad::DriveGone)
        return;
    // Show what the drive holds now, read back.
    if (result == FileLoad::Loaded)
        ReloadFromDrive(DriveCache::PosTable);
    // Any outcome other than the two above still refreshes the view, whether or not the table
    // cache was read back first.
    Reload();
}

void CViewPosTable::OnSaveFile()
{
    SaveToFile(FileFlow());
}

} // namespace tavo
