// TavoMOTION in Korean: every window a user meets, walked for English texts
// that the translation has a Korean entry for.
#include "app/kit/DriveView.h"
#include "app/kit/ViewRegistry.h"
#include "app/kit/WindowKind.h"
#include "app/shell/BusdeskApp.h"
#include "app/shell/ChildFrame.h"
#include "app/shell/CommandErrorTexts.h"
#include "app/shell/ConfigFolder.h"
#include "app/shell/DlgConnect.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageBar.h"
#include "app/shell/QtMainWindowLink.h"
#include "app/views/param_list/DlgLineCheck.h"
#include "app/views/param_list/DlgParamCompare.h"
#include "app/views/pos_table/DlgPosTableItem.h"
#include "app/views/pos_table/ViewPosTable.h"
#include "app/views/scope/ViewScope.h"
#include "master/CommMaster.h"
#include "master/CommPort.h"
#include "protocol/MainWindowLink.h"
#include "protocol/ReturnCodes.h"
#include "sim/SimLine.h"
#include "support/LogDir.h"
#include "support/PtyLine.h"
#include "support/qt/UntranslatedTexts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace tavo;

namespace {

// The simulated line's port number, which the connect dialog lists as "COM52".
constexpr unsigned kCom = 52;

// Walks each modal window that opens while it lives, then lets `act` answer
// it (close it, unless told otherwise).
class CModalWalker {
public:
    // A 5 ms timer checks the active modal widget. The timer still fires inside a modal's nested
    // event loop, so modals opened by blocking calls are seen. Each is recorded once: its title,
    // the English texts found in it and any message-box button texts. Then `act` runs; without
    // one, a QDialog is rejected. `texts` is captured by reference and must outlive the walker.
    CModalWalker(const test::CUntranslatedTexts& texts, std::function<void(QWidget&)> act = {})
        : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, &texts] {
            QWidget* modal = QApplication::activeModalWidget();
            // m_last is a QPointer and clears when its widget is deleted, so a new modal at the
            // same address is still recorded.
            if (!modal || !modal->isVisible() || m_last == modal)
                return;
            m_last = modal;
            m_titles << modal->windowTitle();
            m_found << texts.Find(modal);
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                for (QAbstractButton* b : box->buttons())
                    m_buttons << b->text().remove(QLatin1Char('&'));
            if (m_act)
                m_act(*modal);
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        m_poll.start(5);
    }
    // Untranslated English texts found in every modal seen, checked to be empty by the callers.
    QStringList m_found;
    // One title per modal seen, so its size counts the modals.
    QStringList m_titles;
    QStringList m_buttons;

private:
    std::function<void(QWidget&)> m_act;
    QPointer<QWidget> m_last;
    // A member timer, so polling stops when the walker goes out of scope.
    QTimer m_poll;
};

} // namespace

// The test functions share one frame and simulated line and run in order. The first one creates
// the frame and connects it, and later ones only check that it exists.
class KoreanTest : public QObject {
    Q_OBJECT

    test::CUntranslatedTexts texts{QStringLiteral(TAVOMOTION_TS)};
    // Config folder for the whole run, set in initTestCase and cleared in cleanupTestCase.
    std::unique_ptr<test::CTempDir> config;
    std::unique_ptr<sim::CSimLine> line;
    std::unique_ptr<CMainFrame> frame;

private slots:
    void initTestCase()
    {
        test::UsePrivatePortsDir();
        QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
        // The Korean default locale is set before installing the translator.
        QVERIFY(InstallTavoMotionTranslator(*qApp));
        // A translation with few entries would let every Find pass by finding nothing, so the
        // entry count is checked first.
        QVERIFY(texts.EntryCount() > 50);
        config = std::make_unique<test::CTempDir>();
        SetConfigFolder(config->Path());
        line = std::make_unique<sim::CSimLine>(sim::SimLineConfig{kCom});
        QVERIFY(line->AddDrive(1, 1, {}));
        QVERIFY(line->AddDrive(2, 20, {}));
        // The simulated line on COM52 with drives at slaves 1 and 2, running before any connection
        // is attempted.
        QVERIFY(line->Start());
    }

    // The frame goes first. Each Disconnect removes the port at index 0, so the loop ends when no
    // port is left. The line is released only after that.
    void cleanupTestCase()
    {
        frame.reset();
        while (CCommPort* port = CCommMaster::GetInstance().GetPortAt(0))
            CCommMaster::GetInstance().Disconnect(port->GetPortNo());
        line.reset();
        SetConfigFolder({});
    }

    // At start-up the connect dialog is answered by choosing COM52 and clicking Connect.
    void everyWindowSpeaksKorean()
    {
        // The connect dialog at start-up, then the main window with its board list.
        CModalWalker connectDialog(texts, [](QWidget& w) {
            auto* dlg = qobject_cast<CDlgConnect*>(&w);
            if (!dlg)
                return;
            auto* ports = dlg->findChild<QComboBox*>(QStringLiteral("comboPort"));
            ports->setCurrentIndex(ports->findText(QStringLiteral("COM%1").arg(kCom)));
            QPushButton* connect = dlg->findChild<QPushButton*>(QStringLiteral("btnConnect"));
            // The click is queued so it happens from the dialog's own event loop, after the
            // walker's timer slot has returned.
            QMetaObject::invokeMethod(connect, [connect] { QTest::mouseClick(connect, Qt::LeftButton); },
                                      Qt::QueuedConnection);
        });
        frame = std::make_unique<CMainFrame>();
        frame->show();
        // Connecting and opening the board list go through the simulated line, so this polls for
        // up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(frame->IsConnected() && frame->Window(WindowKind::BoardList), 20000);
        QCOMPARE(connectDialog.m_found, QStringList());
        QVERIFY(!connectDialog.m_titles.isEmpty());
        QCOMPARE(texts.Find(frame.get()), QStringList());
        QVERIFY(frame->windowTitle().contains(QStringLiteral("프로그램")));

        // The scope, with a flag trace and an armed trigger.
        frame->OnNotification(kNotifyWindowScope, 1, MakePortSlave(kCom, 1));
        auto* scope = frame->findChild<CViewScope*>();
        QVERIFY(scope);
        scope->SetFlagShown(0, true);
        scope->SetTrigger(CViewScope::TriggerMode::Normal, {}, 10);
        // A positive sample rate shows the scope is receiving data. One Tick then runs so texts it
        // sets while running are present for Find.
        QTRY_VERIFY_WITH_TIMEOUT(scope->SampleRate() > 0, 20000);
        scope->Tick();
        QCOMPARE(texts.Find(scope).join(QLatin1Char('|')), QString());

        // A status worker's notice of a drive answering with damaged frames.
        frame->OnNotification(kNotifyDamagedFrames, 1, kCom);
        CMessageBar* bar = frame->MessageBar();
        // The notice must appear as the last line of the message bar, already in Korean and naming
        // drive 1.
        QCOMPARE(bar->Line(bar->LineCount() - 1), QStringLiteral("드라이브 1이(가) 손상된 프레임으로 응답합니다."));

        // About.
        {
            // Scoped so this walker stops polling before the next part of the test.
            CModalWalker about(texts);
            frame->OnAbout();
            QCOMPARE(about.m_titles.size(), 1);
            QCOMPARE(about.m_found, QStringList());
        }
    }

    // Every drive window built so far, on a SERVO and a STEP drive (their
    // variants differ), together with any box its opening raises.
    void everyDriveWindowSpeaksKorean()
    {
        // Depends on the connection made by everyWindowSpeaksKorean.
        QVERIFY(frame && frame->IsConnected());
        for (const XWindowKindInfo& info : WindowKinds()) {
            if (info.kind == WindowKind::BoardList || !IsKindBuilt(info.kind))
                continue;
            for (const std::uint8_t slave : {1, 2}) {
                const QString what = QStringLiteral("%1 on slave %2").arg(QLatin1String(info.frameClass)).arg(slave);
                // Boxes are read and left for the window to answer; the load progress must run to its end.
                CModalWalker boxes(texts, [](QWidget&) {});
                const QList<QMdiSubWindow*> before = frame->MdiArea()->subWindowList();
                frame->OnNotification(info.notification, 1, MakePortSlave(kCom, slave));
                // Kinds that allow many windows open a new one beside those open.
                QPointer<CChildFrame> window;
                // The last sub-window not present before the notification is the new one.
                for (QMdiSubWindow* sub : frame->MdiArea()->subWindowList())
                    if (!before.contains(sub))
                        window = qobject_cast<CChildFrame*>(sub);
                if (!window)
                    window = frame->Window(info.kind);
                // One per drive: the request brought the drive's open window forward.
                if (!window)
                    window = qobject_cast<CChildFrame*>(frame->MdiArea()->activeSubWindow());
                QVERIFY2(window, qPrintable(what));
                // The view may be replaced by the model's variant on the way.
                const auto shown = [window] {
                    auto* view = qobject_cast<CDriveView*>(window->View());
                    // A drive view counts as shown once it has a drive and has finished loading;
                    // any other view just has to exist.
                    return view ? view->Drive() && !view->IsLoading() : window->View() != nullptr;
                };
                QTRY_VERIFY2_WITH_TIMEOUT(shown(), qPrintable(what), 20000);
                const QStringList english = texts.Find(window) + boxes.m_found;
                QVERIFY2(english.isEmpty(), qPrintable(what + QStringLiteral(": ") + english.join(QStringLiteral(" | "))));
                // "Slave No" whole, in the font it ends up with.
                if (auto* label = window->findChild<QLabel*>(QStringLiteral("labelSlave"))) {
                    // The label's text must fit its width. QTRY is used because the font can still
                    // change after the window appears.
                    QTRY_VERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                                 qPrintable(what + QStringLiteral(": ") + label->text()));
                }
                window->close();
                // The window may be deleted or only hidden, so either counts as closed.
                QTRY_VERIFY2_WITH_TIMEOUT(window.isNull() || !window->isVisible(), qPrintable(what), 10000);
            }
        }
    }

    // The parameter list opens through its menu action, which must be enabled once connected. The
    // comparison dialogs are built directly on the first port.
    void parameterListAndCompareSpeakKorean()
    {
        QVERIFY(frame && frame->IsConnected());
        QAction* open = frame->KindAction(WindowKind::ParamList);
        QVERIFY(open && open->isEnabled());
        open->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(frame->Window(WindowKind::ParamList), 20000);
        QCOMPARE(texts.Find(frame->Window(WindowKind::ParamList)), QStringList());
        CCommPort* port = CCommMaster::GetInstance().GetPortAt(0);
        CDlgParamCompare compare(*port, port->FirstSlave(), frame.get());
        QVERIFY(compare.CompareWithDefaults());
        QCOMPARE(texts.Find(&compare), QStringList());
        // The line check shares the comparison's form.
        CDlgLineCheck lineCheck(kCom, QString::fromStdString(config->Path()), frame.get());
        QCOMPARE(texts.Find(&lineCheck), QStringList());
    }

    void positionTableWindowsSpeakKorean()
    {
        QVERIFY(frame);
        frame->OnNotification(kNotifyWindowPosTable, 1, MakePortSlave(kCom, 1));
        // Waits until the position table view has finished loading; the static_cast relies on its
        // view being a CDriveView.
        QTRY_VERIFY_WITH_TIMEOUT(frame->Window(WindowKind::PosTable) &&
                                     !static_cast<CDriveView*>(frame->Window(WindowKind::PosTable)->View())->IsLoading(),
                                 20000);
        CChildFrame* window = frame->Window(WindowKind::PosTable);
        auto* view = static_cast<CViewPosTable*>(window->View());
        QCOMPARE(texts.Find(window), QStringList());
        PosTableItem item = PosTableItem::Erased();
        item.command = 3;
        // Writes item 0 so that the editor opened next has an entry to show.
        QVERIFY(view->Drive()->PosTableWriteItem(0, item, true));
        view->OpenEditor(0);
        QVERIFY(view->Editor());
        QCOMPARE(texts.Find(view->Editor()).join(u'|'), QString());
        // Hiding the editor before the teaching dialog opens means that dialog's Find sees only
        // its own texts.
        view->Editor()->hide();
        CModalWalker teaching(texts);
        view->OnTeaching();
        // The teaching dialog must come up as exactly one modal, with a Korean title.
        QCOMPARE(teaching.m_titles, QStringList{QStringLiteral("티칭 대화상자")});
        QCOMPARE(teaching.m_found.join(u'|'), QString());
    }

    void motionWindowSpeaksKorean()
    {
        QVERIFY(frame);
        for (std::uint8_t slave : {1, 2}) {
            frame->OnNotification(kNotifyWindowMotion, 1, MakePortSlave(kCom, slave));
            // The absolute-move button becoming enabled marks the view as ready, for each of the
            // two drives.
            QTRY_VERIFY_WITH_TIMEOUT(frame->Window(WindowKind::Motion) &&
                                         frame->Window(WindowKind::Motion)->View()->findChild<QPushButton*>(
                                             QStringLiteral("btnAbsMove"))->isEnabled(),
                                     20000);
            QCOMPARE(texts.Find(frame->Window(WindowKind::Motion)), QStringList());
            frame->Window(WindowKind::Motion)->close();
            // Waiting until Window returns null means the next slave gets a new window instead of
            // the one just closed.
            QTRY_VERIFY(frame->Window(WindowKind::Motion) == nullptr);
        }
    }

    void commandErrorBoxesSpeakKorean_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        // Six codes for the read command, including 0x99; each row is named by its code in hex.
        const int codes[] = {DMC_TIMEOUT_ERROR, DMC_DISCONNECTED, DMM_POSTABLE_ERROR, DMP_SERVOONFAIL2,
                             DMP_PACKETCRCERROR, 0x99};
        for (int code : codes)
            QTest::addRow("0x%02X", code) << QStringLiteral("DRV_GetParameter") << code;
        // With the warning that the drive may have moved.
        QTest::addRow("move, 0x%02X", DMC_TIMEOUT_ERROR)
            << QStringLiteral("DRV_MoveSingleAxisAbsPos") << int(DMC_TIMEOUT_ERROR);
    }

    void commandErrorBoxesSpeakKorean()
    {
        QFETCH(QString, command);
        QFETCH(int, code);
        QVERIFY(frame);
        CModalWalker box(texts);
        // AskCommandError shows the box modally, so by the time it returns the walker has seen it
        // and rejected it.
        const XCommandErrorBox asked = MakeCommandErrorBox(command.toStdString(), static_cast<std::uint8_t>(code));
        frame->Link()->AskCommandError(asked);
        QCOMPARE(box.m_titles.size(), 1);
        QCOMPARE(box.m_found, QStringList());
        // The toolkit's own buttons as well.
        QVERIFY(!box.m_buttons.isEmpty());
        for (const char* english : {"OK", "Cancel", "Retry"})
            QVERIFY2(!box.m_buttons.contains(QString::fromLatin1(english)), qPrintable(box.m_buttons.join(u',')));
        // RetryCancel boxes have two buttons and all others one. Each must carry a translated
        // label instead of the toolkit's English.
        QCOMPARE(box.m_buttons.size(), asked.buttons == ErrorBoxButtons::RetryCancel ? 2 : 1);
    }

    void repeatWindowSpeaksKorean()
    {
        QVERIFY(frame);
        frame->OnNotification(kNotifyWindowRepeat, 1, MakePortSlave(kCom, 1));
        // back() is taken as the window the notification just opened.
        QPointer<CChildFrame> window = frame->RepeatWindows().back();
        auto* repeat = window->View()->findChild<QPushButton*>(QStringLiteral("btnRepeat"));
        QTRY_VERIFY_WITH_TIMEOUT(repeat->isEnabled(), 20000);
        QCOMPARE(texts.Find(window), QStringList());
        // Its refusal to start: the drive's servo is off.
        {
            CModalWalker box(texts);
            QTest::mouseClick(repeat, Qt::LeftButton);
            // The box comes from the click's handling, so the count is polled.
            QTRY_COMPARE(box.m_titles.size(), 1);
            QCOMPARE(box.m_found, QStringList());
        }
        window->close();
        QTRY_VERIFY(window.isNull());
    }

    void lostLineBoxSpeaksKorean()
    {
        QVERIFY(frame);
        CModalWalker box(texts);
        // Hanging up the line must raise exactly one box, whose only button has the Korean label.
        line->HangUp();
        QTRY_COMPARE_WITH_TIMEOUT(box.m_titles.size(), 1, 20000);
        QCOMPARE(box.m_found, QStringList());
        QCOMPARE(box.m_buttons, QStringList{QStringLiteral("확인")});
    }

    // The scan's lines about drives it cannot use come up in English from
    // below and are shown in Korean.
    void theScanSpeaksKorean()
    {
        // A second line on COM53 with four drives. Slave 1 is the only one without changed
        // options, and slaves 2 to 4 each have one option changed.
        constexpr unsigned kScanCom = 53;
        sim::CSimLine other(sim::SimLineConfig{kScanCom});
        QVERIFY(other.AddDrive(1, 20, {}));
        sim::SimDriveOptions model;
        model.reportedModel = 2;
        QVERIFY(other.AddDrive(2, 1, model));
        sim::SimDriveOptions firmware;
        firmware.firmwareType = 3;
        QVERIFY(other.AddDrive(3, 1, firmware));
        sim::SimDriveOptions version;
        version.infoText = "Tavo-SERVO Vima-Q (V9.0.0)";
        QVERIFY(other.AddDrive(4, 1, version));
        QVERIFY(other.Start());
        CDlgConnect dlg;
        auto* ports = dlg.findChild<QComboBox*>(QStringLiteral("comboPort"));
        ports->setCurrentIndex(ports->findText(QStringLiteral("COM%1").arg(kScanCom)));
        QStringList shown;
        CModalWalker boxes(texts, [&shown](QWidget& w) {
            if (auto* box = qobject_cast<QMessageBox*>(&w)) {
                shown << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        // Connect is clicked from inside exec. Any box it raises is handled by the walker. If the
        // dialog is still open afterwards, it is rejected so exec returns and the compare fails
        // instead of hanging.
        QTimer::singleShot(0, &dlg, [&] {
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("btnConnect")), Qt::LeftButton);
            if (dlg.isVisible())
                dlg.reject();
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(boxes.m_found, QStringList());
        QCOMPARE(shown.size(), 1);
        // Lines are separated by "\n\r" in that order. The three lines are for slaves 2, 3 and 4,
        // and slave 1 is left usable, which lets the dialog accept.
        const QStringList lines = shown[0].split(QStringLiteral("\n\r"));
        QVERIFY2(lines.size() == 3, qPrintable(lines.join(u'|')));
        QCOMPARE(lines, (QStringList{QStringLiteral("슬레이브 번호 :  2\t지원하지 않는 드라이브 모델 [2]"),
                                     QStringLiteral("슬레이브 번호 :  3\t지원하지 않는 펌웨어 종류"),
                                     QStringLiteral("슬레이브 번호 :  4\t지원하지 않는 펌웨어 버전 [V9.0.0]")}));
        // Drops the scan's port so cleanupTestCase has only the main line's port left.
        CCommMaster::GetInstance().Disconnect(kScanCom);
    }
};

// English when no translation is loaded: the box reads exactly as the
// layer below wrote it, for every code.
class EnglishErrorTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Every code from 1 to 255 is checked. With no translator installed, Caption and Text must
    // match the box's own strings exactly.
    void sameAsTheEnglishBoxForEveryCode()
    {
        for (int code = 1; code < 256; ++code) {
            const XCommandErrorBox box = MakeCommandErrorBox("DRV_SetParameter", static_cast<std::uint8_t>(code));
            QCOMPARE(CCommandErrorTexts::Caption(box), QString::fromStdString(box.caption));
            QCOMPARE(CCommandErrorTexts::Text(box), QString::fromStdString(box.text));
        }
    }
};

// The English test runs first because KoreanTest installs the translator in its initTestCase, and
// that stays on the application. Any nonzero qExec result makes the exit code nonzero.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failed = 0;
    {
        EnglishErrorTextsTest english;
        failed |= QTest::qExec(&english, argc, argv);
    }
    KoreanTest korean;
    failed |= QTest::qExec(&korean, argc, argv);
    return failed;
}

#include "shell_korean_test.moc"
