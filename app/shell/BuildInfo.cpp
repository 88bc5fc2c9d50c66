/*
 * Supplies build constants: the revision text compiled in from a required build setting, a fixed
 * internal name, and an executable's product version formatted from its version record.
 */
#include "app/shell/BuildInfo.h"

#include "platform/VersionRecord.h"

#ifndef TAVO_REVISION_TEXT
#error "TAVO_REVISION_TEXT is a build setting"
#endif

namespace tavo {

QString RevisionText()
{
    return QStringLiteral(TAVO_REVISION_TEXT);
}

QString InternalName()
{
    return QStringLiteral("Tavo-MOTION Vima-Q GUI");
}

QString ProductVersionOf(const QString& executablePath)
{
    const ProductVersion version = ReadVersionRecord(executablePath.toStdString());
    if (version == ProductVersion{0, 0, 0, 0})
        return {};
    return QString::fromStdString(FormatVersion(version));
}

} // namespace tavo
