/*
 * Builds a QFileDialog for opening a file, saving one or picking a folder, starts it in the
 * documents folder, runs it through CModalRuns::Exec and returns the first selected path, or an
 * empty string when nothing is chosen.
 */
#include "app/widgets/FileDialogs.h"

#include "app/widgets/DocumentsFolder.h"
#include "app/widgets/ModalRuns.h"

#include <QFileDialog>

namespace tavo {

namespace {

QString Picked(QFileDialog& dialog)
{
    // Empty when the dialog is not accepted or returns no selection.
    if (CModalRuns::Exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString AskFileToOpen(QWidget* parent, const QString& filter)
{
    QFileDialog dialog(parent);
    StartInDocuments(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The caller's filter comes first, so it is the one initially selected.
    dialog.setNameFilters({filter, QStringLiteral("All Files(*.*)")});
    return Picked(dialog);
}

QString AskFileToSave(QWidget* parent, const QString& filter, const QString& suffix)
{
    QFileDialog dialog(parent);
    StartInDocuments(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    return Picked(dialog);
}

QString AskFolder(QWidget* parent, const QString& caption)
{
    QFileDialog dialog(parent, caption);
    StartInDocuments(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return Picked(dialog);
}

} // namespace tavo
