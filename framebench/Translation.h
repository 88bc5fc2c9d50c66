#pragma once

class QCoreApplication;
class QTranslator;

namespace tavo {

// Installs the program's texts in the language of the default locale (the
// system's, unless a locale was made the default); nullptr when the program
// has no translation for that language and speaks English.
QTranslator* InstallFramebenchTranslator(QCoreApplication& app);

} // namespace tavo
