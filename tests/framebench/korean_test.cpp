// Framebench in Korean: the dialog, its menu and About box, and every box a
// user can meet on the way (a failed connect, a frame that cannot be made,
// sending unconnected), with nothing left in English.
#include "DialogDriver.h"

#include "framebench/Translation.h"
#include "support/PtyLine.h"
#include "support/qt/UntranslatedTexts.h"

#include <QLocale>
#include <QMenuBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace tavo;
using namespace tavo::test;

class KoreanTest : public QObject {
    Q_OBJECT

    CUntranslatedTexts texts{QStringLiteral(FRAMEBENCH_TS)};
    // Created in initTestCase and deleted in cleanupTestCase.
    QTranslator* translator = nullptr;

    // The English lines of the boxes an action opens; fails when it opens none.
    QStringList EnglishInBoxes(const std::function<void()>& action)
    {
        // An action that opens no box yields "no box", so an expected empty list fails.
        const QStringList shown = AnswerMessageBoxes(action);
        if (shown.isEmpty())
            return {QStringLiteral("no box")};
        QStringList found;
        for (const QString& text : shown)
            found << texts.FindInText(text);
        return found;
    }

private slots:
    void initTestCase()
    {
        // Requires more than ten entries, so a source that loaded nothing cannot let every check
        // pass.
        QVERIFY(texts.EntryCount() > 10);
        const QLocale before;
        // The Korean default is set only while the translator is installed, and the previous
        // locale is restored afterwards.
        QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
        translator = InstallFramebenchTranslator(*QCoreApplication::instance());
        QLocale::setDefault(before);
        QVERIFY(translator);
    }

    void cleanupTestCase() { delete translator; }

    void theDialogAndItsMenu()
    {
        CDialogDriver d;
        QVERIFY(d.Exposed());
        QCOMPARE(texts.Find(&d.Dlg()), QStringList());
        for (QMenu* menu : d.Dlg().findChildren<QMenu*>())
            QCOMPARE(texts.Find(menu), QStringList());
    }

    void theAboutBox()
    {
        CDialogDriver d;
        QVERIFY(d.Exposed());
        QAction* about = d.Dlg().findChild<QAction*>(QStringLiteral("actionAbout"));
        QVERIFY(about);
        QStringList found;
        QString title;
        // trigger blocks while the About box is open. The 5 ms timer fires inside that modal loop,
        // records the box's title and untranslated texts, and accepts it so trigger returns. A
        // non-empty title proves the box was seen.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == &d.Dlg())
                return;
            title = modal->windowTitle();
            found << texts.Find(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->accept();
        });
        poll.start();
        about->trigger();
        poll.stop();
        QVERIFY(!title.isEmpty());
        QCOMPARE(found, QStringList());
    }

    void theBoxesOnTheWay_data()
    {
        QTest::addColumn<QString>("data");   // typed into the data edit first
        QTest::addColumn<QString>("button"); // then clicked
        QTest::newRow("connect to a port that is not there") << QString() << "btnConnect";
        QTest::newRow("no data to insert") << QString() << "btn1Byte";
        QTest::newRow("not a number") << "0xZZ"
                                      << "btn2Bytes";
        QTest::newRow("too big for a byte") << "300"
                                            << "btn1Byte";
        QTest::newRow("no data for the CRC") << QString() << "btnCrc";
    }

    void theBoxesOnTheWay()
    {
        QFETCH(QString, data);
        QFETCH(QString, button);
        CDialogDriver d;
        QVERIFY(d.Exposed());
        // Port 200 is typed in every row, so the connect row meets its failure box.
        d.Type("editCommPort", QStringLiteral("200"));
        d.Type("editData", data);
        QCOMPARE(EnglishInBoxes([&] { QTest::mouseClick(d.Widget<QPushButton>(qPrintable(button)), Qt::LeftButton); }),
                 QStringList());
    }

    void sendingUnconnectedAndConnected()
    {
        CDialogDriver d;
        QVERIFY(d.Exposed());
        // The Send button is disabled while unconnected, so the handler is called directly to
        // reach its box.
        QCOMPARE(EnglishInBoxes([&] { d.Dlg().OnBnClickedSend(); }), QStringList());
        // The line is set up as port 41 before connecting. After the connect, the dialog texts and
        // the button label must not be English, and a second click disconnects.
        CPtyLine line(41);
        d.Type("editCommPort", QStringLiteral("41"));
        QCOMPARE(d.Click("btnConnect"), QStringList());
        QCOMPARE(texts.Find(&d.Dlg()), QStringList());
        QVERIFY(d.Widget<QPushButton>("btnConnect")->text() != QStringLiteral("Disconnect"));
        QCOMPARE(d.Click("btnConnect"), QStringList());
    }
};

QTEST_MAIN(KoreanTest)
#include "korean_test.moc"
