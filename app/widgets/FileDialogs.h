#pragma once
#include <QString>

class QWidget;

namespace tavo {

// The file dialogs of the drive windows, both starting in the documents folder.
// The file to read: `filter` is the kind's own ("Parameter File(*.fpt)"), offered
// with "All Files(*.*)"; empty when the user cancels.
QString AskFileToOpen(QWidget* parent, const QString& filter);
// The file to write, `suffix` added to a name without one; empty when cancelled.
QString AskFileToSave(QWidget* parent, const QString& filter, const QString& suffix);

} // namespace tavo
