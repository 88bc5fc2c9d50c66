// The program around the dialog: its language, its About box and its
// screenshot option.
#include "DialogDriver.h"

#include "framebench/Translation.h"

#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace tavo;
using namespace tavo::test;

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void language_follows_the_locale_data();
    void language_follows_the_locale();
    void about_box();
    void screenshot_option();
};

// The Korean row expects a translator to be installed and Korean texts; the English row expects no
// translator and the source strings.
void ProgramTest::language_follows_the_locale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QString>("connectCaption");
    QTest::addColumn<QString>("notConnected");

    QTest::newRow("Korean") << QLocale(QLocale::Korean, QLocale::SouthKorea) << true << QStringLiteral("연결")
                            << QStringLiteral("아직 연결되지 않았습니다.");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << false
                             << QStringLiteral("CONNECT") << QStringLiteral("It's NOT connected yet.");
}

void ProgramTest::language_follows_the_locale()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, translated);
    QFETCH(QString, connectCaption);
    QFETCH(QString, notConnected);

    // The default locale is changed only around the install, so only the choice of translator
    // depends on the row, and later rows and tests start from the previous default.
    const QLocale before;
    QLocale::setDefault(locale);
    QTranslator* translator = InstallFramebenchTranslator(*QCoreApplication::instance());
    QLocale::setDefault(before);
    // A null translator means no translation was found for that locale.
    QCOMPARE(translator != nullptr, translated);

    {
        // The dialog lives in an inner scope so it is destroyed before the translator is deleted.
        CDialogDriver d;
        QVERIFY(d.Exposed());
        QCOMPARE(d.Widget<QPushButton>("btnConnect")->text(), connectCaption);
        // Sending without a connection must raise exactly one box, carrying the not-connected text
        // in the row's language.
        QCOMPARE(AnswerMessageBoxes([&d] { d.Dlg().OnBnClickedSend(); }), QStringList{notConnected});
    }
    delete translator; // uninstalls itself
}

void ProgramTest::about_box()
{
    CDialogDriver d;
    QVERIFY(d.Exposed());
    auto* menuBar = d.Dlg().findChild<QMenuBar*>();
    QVERIFY(menuBar);
    QAction* about = d.Dlg().findChild<QAction*>(QStringLiteral("actionAbout"));
    QVERIFY(about);
    QCOMPARE(about->text(), QStringLiteral("&About Framebench..."));

    // trigger() runs the About box modally and returns only after it closes. This timer fires
    // inside that modal loop every 5 ms, records the box's title and non-empty labels, and accepts
    // it. The dialog under test itself is skipped when it is the active modal widget.
    QString title;
    QStringList labels;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &d.Dlg())
            return;
        title = modal->windowTitle();
        for (QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                labels << label->text();
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    });
    poll.start();
    about->trigger();
    poll.stop();

    QCOMPARE(title, QStringLiteral("About Framebench"));
    // Exactly one non-empty label is expected.
    QCOMPARE(labels, QStringList{QStringLiteral("Framebench Version 1.0")});
}

void ProgramTest::screenshot_option()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("framebench.png"));

    // The built program runs in its own process on Qt's offscreen platform, so no display is
    // needed. waitForFinished returns false if the process does not start or runs past 30 s.
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(FRAMEBENCH_PROGRAM), {QStringLiteral("--screenshot"), path});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QImage shot(path);
    QVERIFY(!shot.isNull());
    // The whole dialog, not an empty window: wider than the receive grid alone.
    QVERIFY(shot.width() > 400);
    QVERIFY(shot.height() > 200);
}

QTEST_MAIN(ProgramTest)
#include "program_test.moc"
