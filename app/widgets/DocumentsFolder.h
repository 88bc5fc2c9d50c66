#pragma once
#include <QString>

class QFileDialog;

namespace tavo {

// Where file dialogs start: the user's documents folder, else the home folder
// (never the program's folder, which an installed suite cannot write).
QString DocumentsFolder();
void StartInDocuments(QFileDialog& dialog);

} // namespace tavo
