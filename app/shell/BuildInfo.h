#pragma once
#include <QString>

namespace tavo {

// Constants of the build shown by the About box and the connect dialog.
QString RevisionText();
QString InternalName();
// Product version of an executable from its version record; empty when it
// carries none.
QString ProductVersionOf(const QString& executablePath);

} // namespace tavo
