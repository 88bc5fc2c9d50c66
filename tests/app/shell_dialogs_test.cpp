// The progress window of long operations, and Check for Update starting a
// stand-in updater from its copy in the temporary folder.
#include "app/kit/ProgressDlg.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/MainFrame.h"
#include "app/shell/UpdateLauncher.h"
#include "platform/InstanceLock.h"
#include "platform/ProgramFolder.h"
#include "protocol/MainWindowLink.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace tavo;

namespace {

// A stand-in for the updater: appends its arguments, one per line between
// brackets, to a file beside itself; a line "--" ends each run.
const char* const kStandIn = "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$0.args\"\n"
                             "echo -- >> \"$0.args\"\n";

// Splits the record file into one entry per run by cutting at each "--" line. For example,
// "[a]\n--\n[b]\n--\n" gives {"[a]\n", "[b]\n"}. A file that cannot be opened gives an empty list,
// so the count stays 0 until the updater has written something.
QStringList Runs(const QString& argsFile)
{
    QFile f(argsFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final "--\n", so the size equals the number
    // of finished runs.
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("--\n"), Qt::SkipEmptyParts);
}

QString Record(const QStringList& args)
{
    QString r;
    for (const QString& a : args)
        r += QLatin1Char('[') + a + QStringLiteral("]\n");
    return r;
}

} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::CTempDir> program;
    std::unique_ptr<test::CTempDir> temp;

    void WriteStandIn()
    {
        QFile f(QString::fromStdString(program->Path()) + QStringLiteral("Novaro"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kStandIn);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void initTestCase() { test::UsePrivatePortsDir(); }

    // Fresh folders for each test function, so copies and records from an earlier test never count
    // toward the run sizes checked later.
    void init()
    {
        program = std::make_unique<test::CTempDir>();
        temp = std::make_unique<test::CTempDir>();
    }

    void cleanup()
    {
        program.reset();
        temp.reset();
    }

    // Rows show that a position past the upper bound wraps around instead of clamping. In 0..100,
    // 150 shows 50% and 200 shows 0%, while exactly 100 still shows 100%. In 0..512, 128 is a
    // quarter, so it shows 25%.
    void percentageOfThePosition_data()
    {
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half") << 0 << 100 << 50 << "50%";
        QTest::newRow("full") << 0 << 100 << 100 << "100%";
        QTest::newRow("beyond the end wraps") << 0 << 100 << 150 << "50%";
        QTest::newRow("twice the end wraps to 0") << 0 << 100 << 200 << "0%";
        QTest::newRow("other range") << 0 << 512 << 128 << "25%";
        QTest::newRow("negative lower bound") << -50 << 50 << 0 << "50%";
        // Equal bounds give a zero-width range, and the expected "0%" means no percentage is
        // formed from it.
        QTest::newRow("equal bounds") << 10 << 10 << 10 << "0%";
    }

    void percentageOfThePosition()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, position);
        QFETCH(QString, shown);
        QWidget owner;
        owner.show();
        CProgressDlg dlg(CProgressDlg::kCaptionLoadingParameters);
        dlg.SetBarRange(lower, upper);
        QVERIFY(dlg.Open(&owner));
        // Before any position is set, the text has its own spaced form " 0 %", unlike the "50%"
        // form used afterwards.
        QCOMPARE(dlg.PercentText(), QStringLiteral(" 0 %"));
        // SetBarPosition returns the previous position, and SetBarRange has left it at the lower
        // bound.
        QCOMPARE(dlg.SetBarPosition(position), lower);
        QCOMPARE(dlg.PercentText(), shown);
    }

    // Each call returns the position before it. With step 5: Advance 0→5 returns 0, AdvanceBy(20)
    // 5→25 returns 5, SetBarPosition(90) returns 25, and Advance 90→95 returns 90. A dialog
    // without a caption id has an empty title.
    void advancingReturnsThePreviousPosition()
    {
        QWidget owner;
        CProgressDlg dlg;
        QVERIFY(dlg.Open(&owner));
        QCOMPARE(dlg.windowTitle(), QString());
        dlg.SetBarStep(5);
        QCOMPARE(dlg.Advance(), 0);
        QCOMPARE(dlg.AdvanceBy(20), 5);
        QCOMPARE(dlg.SetBarPosition(90), 25);
        QCOMPARE(dlg.Advance(), 90);
        QCOMPARE(dlg.Position(), 95);
        QCOMPARE(dlg.PercentText(), QStringLiteral("95%"));
        dlg.SetText("Parameter 12");
        QCOMPARE(dlg.StatusText(), QStringLiteral("Parameter 12"));
    }

    // CaptionText maps a caption id to its text without a dialog; the id given to the constructor
    // becomes the window title once Open runs.
    void captionsOfTheCallers()
    {
        QCOMPARE(CProgressDlg::CaptionText(CProgressDlg::kCaptionLoading), QStringLiteral("Loading..."));
        QCOMPARE(CProgressDlg::CaptionText(CProgressDlg::kCaptionLoadingIOMap),
                 QStringLiteral("Loading I/O Mapping Data.."));
        QCOMPARE(CProgressDlg::CaptionText(CProgressDlg::kCaptionLoadingPosTable),
                 QStringLiteral("Loading Position Table Data.."));
        QWidget owner;
        CProgressDlg dlg(CProgressDlg::kCaptionLoadingParameters);
        QVERIFY(dlg.Open(&owner));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Loading Parameters.."));
    }

    // Open must disable the owner while the dialog stays enabled. The loop never returns to the
    // event loop, so queued clicks are delivered only while the dialog's own calls pump messages.
    void cancelDuringADrivenOperationIsSeenOnceAndTheOwnerIsLockedMeanwhile()
    {
        QWidget owner;
        auto* ownerButton = new QPushButton(QStringLiteral("Read"), &owner);
        int ownerClicks = 0;
        connect(ownerButton, &QPushButton::clicked, [&] { ++ownerClicks; });
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        auto dlg = std::make_unique<CProgressDlg>(CProgressDlg::kCaptionLoading);
        QVERIFY(dlg->Open(&owner));
        QVERIFY(!owner.isEnabled());
        QVERIFY(dlg->isEnabled());
        QPushButton* cancel = dlg->findChild<QPushButton*>(QStringLiteral("btnCancel"));

        // The operation runs on this thread; the user's clicks arrive through
        // the window's own message pumping.
        int stoppedAt = -1;
        int cancelledAnswers = 0;
        for (int i = 0; i <= 100; ++i) {
            if (i == 30) {
                QTest::mouseClick(ownerButton, Qt::LeftButton);
                // A zero timer runs only when events are processed, which here happens inside a
                // later SetBarPosition call; this stands in for a user's click during the
                // operation.
                QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
            }
            dlg->SetBarPosition(i);
            if (dlg->IsCancelled()) {
                ++cancelledAnswers;
                stoppedAt = i;
                break;
            }
        }
        // Stopping before 100 shows the cancel was seen while the loop was still driving the bar.
        QVERIFY(stoppedAt >= 30 && stoppedAt < 100);
        QCOMPARE(cancelledAnswers, 1);
        // Reading the indication clears it, so a caller sees one cancel once; the dialog stays
        // open for the caller to close.
        QVERIFY(!dlg->IsCancelled());
        QVERIFY(dlg->isVisible());
        // The owner click at i == 30 went to a disabled window and was dropped.
        QCOMPARE(ownerClicks, 0);

        // Escape only raises the indication too.
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QVERIFY(dlg->isVisible());
        QVERIFY(dlg->IsCancelled());

        // Destroying the dialog gives the owner back its input, and only then does the same click
        // count.
        dlg.reset();
        QVERIFY(owner.isEnabled());
        QTest::mouseClick(ownerButton, Qt::LeftButton);
        QCOMPARE(ownerClicks, 1);
    }

    // The launcher is replaced with one whose program and temporary folders are the test's. Each
    // trigger must start one run with the manifest address, application GUID, program path and the
    // title as shown.
    void checkForUpdateStartsTheCopyWithTheFourArguments()
    {
        WriteStandIn();
        CMainFrame frame;
        frame.StopStartupTimer();
        frame.show();
        frame.UpdateLauncher() = CUpdateLauncher(QString::fromStdString(program->Path()),
                                                 QString::fromStdString(temp->Path()));
        // A maximized child shows in the title, which is passed as shown.
        frame.OnNotification(kNotifyWindowBoardList, 1, 0);
        // Maximizing the board list window opened just before puts its name in brackets in the
        // frame title. QTRY waits for the title to be updated through events.
        frame.Window(WindowKind::BoardList)->showMaximized();
        QTRY_COMPARE(frame.windowTitle(), QStringLiteral("Tavo-MOTION Vima-Q GUI Program - [Board List]"));

        frame.findChild<QAction*>(QStringLiteral("actCheckUpdate"))->trigger();
        frame.findChild<QAction*>(QStringLiteral("actCheckUpdate"))->trigger();
        const QString args = QString::fromStdString(temp->Path()) + QStringLiteral("Novaro.args");
        QTRY_COMPARE_WITH_TIMEOUT(Runs(args).size(), 2, 10000);
        const QString expected = Record({CUpdateLauncher::ManifestAddress(), CUpdateLauncher::ApplicationGuid(),
                                         QString::fromStdString(ProgramPath()), frame.windowTitle()});
        QCOMPARE(Runs(args), QStringList({expected, expected}));
        // The copy stays in the temporary folder after running, and the next test relies on that
        // copy being reused.
        QVERIFY(QFile::exists(QString::fromStdString(temp->Path()) + QStringLiteral("Novaro")));
    }

    // The title holds quotes, a command substitution, backticks and a semicolon, and the path
    // holds a space. Each must arrive as one unchanged argument. If a shell had read the title,
    // the substitution would have created "pwned" in the working folder.
    void argumentsReachTheUpdaterUnchangedWithoutAShell()
    {
        WriteStandIn();
        CUpdateLauncher launcher(QString::fromStdString(program->Path()), QString::fromStdString(temp->Path()));
        const QString title = QStringLiteral("A \"quoted\" $(touch pwned) `x`; title's");
        const QString path = QStringLiteral("/opt/tavo motion/TavoMOTION");
        QVERIFY(launcher.Launch(path, title));
        const QString args = QString::fromStdString(temp->Path()) + QStringLiteral("Novaro.args");
        QTRY_COMPARE_WITH_TIMEOUT(Runs(args).size(), 1, 10000);
        // Arguments builds the list Launch passes, so the record must match it item for item.
        QCOMPARE(Runs(args)[0], Record(CUpdateLauncher::Arguments(path, title)));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    // A launch copies the program's updater into the temporary folder and starts that copy. The
    // steps here fix which copy may start when the copying cannot happen.
    void aFailedCopyStartsTheCopyLeftBeforeButNeverAForeignOne()
    {
        WriteStandIn();
        CUpdateLauncher launcher(QString::fromStdString(program->Path()), QString::fromStdString(temp->Path()));
        QVERIFY(launcher.Launch(QStringLiteral("/x"), QStringLiteral("first")));
        const QString args = QString::fromStdString(temp->Path()) + QStringLiteral("Novaro.args");
        QTRY_COMPARE_WITH_TIMEOUT(Runs(args).size(), 1, 10000);

        // The program's own updater is gone: the copy from last time runs.
        QVERIFY(QFile::remove(launcher.SourcePath()));
        QVERIFY(launcher.Launch(QStringLiteral("/x"), QStringLiteral("second")));
        QTRY_COMPARE_WITH_TIMEOUT(Runs(args).size(), 2, 10000);

        // A copy that others may have changed is not started.
        QVERIFY(::chmod(launcher.DestinationPath().toLocal8Bit().constData(), 0777) == 0);
        QVERIFY(!launcher.Launch(QStringLiteral("/x"), QStringLiteral("third")));
        // Made private again it runs; by then a refused start would have come first.
        QVERIFY(::chmod(launcher.DestinationPath().toLocal8Bit().constData(), 0700) == 0);
        QVERIFY(launcher.Launch(QStringLiteral("/x"), QStringLiteral("again")));
        // If "third" had run, it would have been the third record; the last record being "again"
        // shows it never started.
        QTRY_COMPARE_WITH_TIMEOUT(Runs(args).size(), 3, 10000);
        QCOMPARE(Runs(args).last(), Record(CUpdateLauncher::Arguments(QStringLiteral("/x"), QStringLiteral("again"))));
        // Nothing at all to start: nothing happens.
        QVERIFY(QFile::remove(launcher.DestinationPath()));
        // With both the source and the copy gone, Launch reports failure.
        QVERIFY(!launcher.Launch(QStringLiteral("/x"), QStringLiteral("fourth")));
    }

    // Holding the updater's lock stands in for a running updater.
    void aSecondCheckForUpdateWhileTheUpdaterRunsStartsNone()
    {
        WriteStandIn();
        CUpdateLauncher launcher(QString::fromStdString(program->Path()), QString::fromStdString(temp->Path()));
        // What a running updater holds for its lifetime.
        CInstanceLock running;
        QCOMPARE(running.TryLock(UpdaterLockPath(temp->Path())), CInstanceLock::Result::Acquired);
        QVERIFY(launcher.IsUpdaterRunning());
        // Launch still reports success but neither copies nor starts anything while the lock is
        // held.
        QVERIFY(launcher.Launch(QStringLiteral("/x"), QStringLiteral("again")));
        QVERIFY2(!QFile::exists(launcher.DestinationPath()), "not even copied");

        // Once the lock is released, the same launcher copies and starts the updater, giving one
        // record.
        running.Unlock();
        QVERIFY(!launcher.IsUpdaterRunning());
        QVERIFY(launcher.Launch(QStringLiteral("/x"), QStringLiteral("now")));
        const QString args = QString::fromStdString(temp->Path()) + QStringLiteral("Novaro.args");
        QTRY_COMPARE_WITH_TIMEOUT(Runs(args).size(), 1, 10000);
    }

    // The build-time settings must have the forms the updater expects.
    void buildSettingsHaveTheirForms()
    {
        QVERIFY(CUpdateLauncher::ManifestAddress().endsWith(QStringLiteral("/software/TavoMotion_VimaQ_V6.xml")));
        QVERIFY(CUpdateLauncher::ManifestAddress().startsWith(QStringLiteral("http")));
        const QRegularExpression guid(QStringLiteral(
            "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
        QVERIFY(guid.match(CUpdateLauncher::ApplicationGuid()).hasMatch());
        // 38 = 32 hex digits + 4 dashes + 2 braces, which the pattern above already implies.
        QCOMPARE(CUpdateLauncher::ApplicationGuid().size(), 38);
    }
};

QTEST_MAIN(DialogsTest)
#include "shell_dialogs_test.moc"
