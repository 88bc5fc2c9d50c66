#include "app/widgets/FileDialogs.h"

#include "app/widgets/DocumentsFolder.h"

#include <QFileDialog>

namespace tavo {

namespace {

QString Picked(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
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

} // namespace tavo
