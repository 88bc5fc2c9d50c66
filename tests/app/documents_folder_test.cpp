// File dialogs start in the user's documents folder, not beside the programs.
#include "app/widgets/DocumentsFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavo;

class DocumentsFolderTest : public QObject {
    Q_OBJECT
private slots:
    // HOME points at an empty temporary folder, and XDG_CONFIG_HOME at a folder that does not
    // exist. Before Documents exists, the result is the home folder itself; after mkdir it is
    // home/Documents.
    void theDocumentsFolderWhenItExistsElseHome()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // No user-dirs.dirs: the documents folder is $HOME/Documents.
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());

        const QString homePath = QDir(home.path()).absolutePath();
        QCOMPARE(QDir(DocumentsFolder()).absolutePath(), homePath);
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        const QString documents = homePath + QStringLiteral("/Documents");
        QCOMPARE(QDir(DocumentsFolder()).absolutePath(), documents);

        QFileDialog dialog;
        // Starting at the root folder shows that StartInDocuments really moved the dialog.
        dialog.setDirectory(QDir::rootPath());
        StartInDocuments(dialog);
        QCOMPARE(dialog.directory().absolutePath(), documents);

        // The environment is put back. An empty or unset XDG_CONFIG_HOME is unset rather than set
        // to an empty value.
        qputenv("HOME", oldHome);
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    }
};

QTEST_MAIN(DocumentsFolderTest)
#include "documents_folder_test.moc"
