/*
 * Picks the writable documents location when it is non-empty and exists, otherwise the home path,
 * and points file dialogs there.
 */
#include "app/widgets/DocumentsFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace tavo {

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

void StartInDocuments(QFileDialog& dialog)
{
    dialog.setDirectory(DocumentsFolder());
}

} // namespace tavo
