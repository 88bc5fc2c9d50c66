#pragma once
#include <QString>
#include <QStringList>

namespace tavo {

// Starts the updater from a copy in the temporary folder, so that an installer
// may replace the files of the program's own folder. Nothing waits for it.
class CUpdateLauncher {
public:
    // The program's and the temporary folder by default.
    CUpdateLauncher();
    CUpdateLauncher(QString programFolder, QString tempFolder);

    // The four arguments, in order: manifest address, application GUID,
    // executable path, main window title.
    static QStringList Arguments(const QString& executablePath, const QString& windowTitle);
    static QString ManifestAddress();
    static QString ApplicationGuid();

    QString SourcePath() const;
    QString DestinationPath() const;

    // Copies (replacing an older copy; a failed copy still tries the old one)
    // and starts the copy with its arguments as an argument vector. True when
    // the process started, or an updater is running already (nothing is
    // started then).
    bool Launch(const QString& executablePath, const QString& windowTitle);
    // An updater holds its lock in the temporary folder.
    bool IsUpdaterRunning() const;

private:
    QString m_programFolder;
    QString m_tempFolder;
};

} // namespace tavo
