#pragma once
#include <QString>

class QWidget;

namespace tavo {

// The file dialogs of the drive windows, all starting in the documents folder and
// run through CModalRuns.
// The file to read: `filter` is the kind's own ("Parameter File(*.fpt)"), offered
// with "All Files(*.*)"; empty when the user cancels.
QString AskFileToOpen(QWidget* parent, const QString& filter);
// The file to write, `suffix` added to a name without one; empty when cancelled.
QString AskFileToSave(QWidget* parent, const QString& filter, const QString& suffix);
// An existing folder; empty when cancelled.
QString AskFolder(QWidget* parent, const QString& caption);

} // namespace tavo
